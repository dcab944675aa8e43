// The 3270 key actions: cursor moves, field edits and AID keys on PS. Each takes the
// host-update lock for its whole run, so a host record is never applied half-way through
// an edit, and logs its name while tracing.
#pragma once

#include "host/inbound_3270.h"

#include <cstdint>

// Keyboard lock states of refused input; the data stream's own are kLockNoSession (3) and
// kLockSystem (6).
inline constexpr std::int32_t kLockFree = 0;
inline constexpr std::int32_t kLockProtected = 1;
inline constexpr std::int32_t kLockNumeric = 2;
inline constexpr std::int32_t kLockOverflow = 4;

void Kbd_Right();
void Kbd_Left();
void Kbd_Up();
void Kbd_Down();
void Kbd_BackSpace();
void Kbd_Tab();
void Kbd_BackTab();
void Kbd_Home();
void Kbd_NewLine();
void Kbd_Insert();
void Kbd_EraseEOF();
void Kbd_Delete();
void Kbd_Clear();
void Kbd_Reset();
void Kbd_Enter();
void Kbd_SysReq();
void Kbd_Attention();
void Kbd_PA1();
void Kbd_PA2();
void Kbd_PA3();
void Kbd_PF1();
void Kbd_PF2();
void Kbd_PF3();
void Kbd_PF4();
void Kbd_PF5();
void Kbd_PF6();
void Kbd_PF7();
void Kbd_PF8();
void Kbd_PF9();
void Kbd_PF10();
void Kbd_PF11();
void Kbd_PF12();
void Kbd_PF13();
void Kbd_PF14();
void Kbd_PF15();
void Kbd_PF16();
void Kbd_PF17();
void Kbd_PF18();
void Kbd_PF19();
void Kbd_PF20();
void Kbd_PF21();
void Kbd_PF22();
void Kbd_PF23();
void Kbd_PF24();

// PF key n (1 to 24); nothing for other numbers.
void Kbd_PF(int n);

// The AID of PF key n: PF1-PF9 F1-F9, PF10-PF12 7A-7C, PF13-PF21 C1-C9, PF22-PF24 4A-4C.
std::uint8_t PfAid(int n);

// True, with the lock set to 1, the indicator shown and a beep, when the cursor is on a
// field attribute or in a protected field.
bool CheckCursorProtected();

// Types one data character at the cursor. Typed characters (not `replay`) are refused in a
// protected or numeric field with the lock and a beep, shift the field in insert mode and
// skip to the next field at an automatic-skip field; replayed ones only move on there.
// True when the character was stored.
bool EnterDataChar(std::uint8_t ch, bool replay);

// The policy code of a PF or PA key code ("PF1KeyDisable" and so on); 0 for other codes.
int KeyPolicyCode(std::uint8_t code);

// Beeps when refused input should sound (Wnd.bBeepEnable).
void KeyboardBeep();
