// Choosing a printer: the combo of the CUPS queues (with "Default", the system's default
// queue), the default printer, and "Properties" as the page setup dialog of a queue.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QRadioButton;
class QSpinBox;
class QWidget;

// "Default" (the session's name for the system's default queue) and the CUPS queues.
std::vector<std::string> PrinterChoices();
// Lists the printers and selects the configured one (print screen's or the printer
// session's). One that is gone is told (61219) and replaced by the default printer, and the
// window title then shows the session modified.
void FillPrinterCombo(QComboBox& combo, bool printScreen);
// The name the default printer is stored under: the default queue, else "Default".
std::string DefaultPrinterName();

struct PropertiesRequest {
    std::string printer;
    int orientation = 1;
    int copies = 1;
    std::vector<unsigned char> given; // an earlier edit of the page; empty for none
    bool printScreen = false;
};
// The page setup dialog for the request's printer, starting from its stored block (the
// earlier edit when given) or a fresh one; the edited block after OK, none after Cancel or
// when the printer is no queue (61265).
std::optional<std::vector<unsigned char>> EditPrinterProperties(QWidget* owner, const PropertiesRequest& request);

// The controls of a dialog's "Properties" button.
struct PropertiesControls {
    QComboBox* printers;
    QSpinBox* copies;
    QRadioButton* portrait;
    QRadioButton* landscape;
};
// "Properties" for the chosen printer with the controls' orientation and copies, starting
// from `edited` (an earlier edit, empty for none). After OK `edited` is the new block and
// the controls show its copies and orientation.
void RunPropertiesButton(QWidget* owner, const PropertiesControls& controls, std::vector<unsigned char>& edited,
                         bool printScreen);
