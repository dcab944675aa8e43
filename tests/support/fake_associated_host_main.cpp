// A fake host of a display and its associated printer, for the associated-printer test:
//   fake_associated_host
// prints "PORT <display port>" and "PRINTER_PORT <printer port>". The display gets a
// TN3270E logon screen as LU FAKELU01; the printer must ask for device type IBM-3287-1
// with ASSOCIATE FAKELU01, gets printer LU FAKEPR01, a BIND, one SCS line and PRINT-EOJ, and is
// closed; then
// the display's connection is closed. Exit 0 when both scripts passed.
#include "fake_tn3270_host.h"

#include <cstdio>
#include <string>

using namespace fakehost;

namespace {

Bytes Record(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    out.push_back(0xFF);
    out.push_back(0xEF);
    return out;
}

} // namespace

int main()
{
    FakeTn3270Host display, printer;
    if (!display.Listening() || !printer.Listening())
        return 1;
    const Bytes functions = Raw({0, 1, 3, 4});
    Tn3270eNegotiation(display, "IBM-3278-2-E", "FAKELU01", functions, Raw({0}));
    display.Send(Record({Raw({0, 0, 0, 0, 0}), LogonScreen("FAKE HOST LOGON")})).Hold().Close();
    Tn3270eAssociateNegotiation(printer, "IBM-3287-1", "FAKELU01", "FAKEPR01", functions, Raw({0, 3}));
    Bytes bind(30, 0);
    bind[14] = 1; // LU type 1: SCS
    bind[20] = 66;
    bind[21] = 132;
    printer.Send(Record({Raw({3, 0, 0, 0, 1}), bind}))
        .Send(Record({Raw({1, 0, 0, 0, 2}), Ebcdic("ASSOCIATED PRINTER"), Raw({0x15})}))
        .Send(Record({Raw({8, 0, 0, 0, 3})}))
        .Close();
    std::printf("PORT %u\nPRINTER_PORT %u\n", unsigned(display.Port()), unsigned(printer.Port()));
    std::fflush(stdout);
    display.Start();
    printer.Start();
    std::string error;
    bool ok = true;
    for (FakeTn3270Host* host : {&printer, &display}) {
        host->Release(); // the display's connection stays until the printer's script is over
        if (!host->Finish(&error, 30000)) {
            std::fprintf(stderr, "fake associated host: %s\n", error.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
