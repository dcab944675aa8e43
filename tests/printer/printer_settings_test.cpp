// What the printer settings pages store: a table of page choices against the stored
// settings, whether they mark the configuration modified, and the properties block's layout.
#include "printer/printer_properties.h"
#include "printer/print_job_settings.h"
#include "printer/printer_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Holds a CWndData set up for one printer, "laser", with one copy in portrait and a properties
// block that says the same. The settings point to raw arrays, so the fixture owns both blocks and
// frees them in TearDown. The table tests below call SetUp and TearDown themselves to get a fresh
// state for each row.
class PrinterSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Overwrites every field, the two block pointers included, so TearDown has to free the
        // blocks before SetUp may run a second time.
        w = CWndData();
        SetText(w.szPrintTo, "Printer");
        SetText(w.szPrinterName, "laser");
        SetText(w.szPrinterFileName, "/u/print.prn");
        w.nPrinterCopies = 1;
        w.nPrinterOrientation = kPortrait;
        // The block repeats the name, copies and orientation stored just above. Settings and block
        // therefore agree from the start, and an OK without edits has no difference to store.
        NewPrinterProperties(w.pPrinterDevMode, w.nPrinterDevModeSize, "laser", 1, kPortrait);
    }
    void TearDown() override
    {
        delete[] w.pPrinterDevMode;
        delete[] w.pPrintScreenDevMode;
        // Nulling the pointers makes a repeated TearDown harmless: the table loops call it, and
        // the test framework calls it once more when the test ends. Deleting a null pointer does
        // nothing.
        w.pPrinterDevMode = w.pPrintScreenDevMode = nullptr;
    }
    CWndData w;
};

// Each row edits a choice read from the stored settings, stores it, and then checks three things:
// the returned flag, the modified mark, and a condition on the settings. Copies have to reach both
// the plain setting and the block, so that row reads the value back from each of them.
TEST_F(PrinterSettingsTest, SendToPageStoresOnlyWhatChanged)
{
    struct Case {
        const char* what;
        std::function<void(SendToChoice&)> edit;
        bool modified;
        std::function<bool(const CWndData&)> holds;
    } cases[] = {
        {"OK without changes", [](SendToChoice&) {}, false, [](const CWndData&) { return true; }},
        {"copies only", [](SendToChoice& c) { c.copies = 3; }, true,
         [](const CWndData& s) { return s.nPrinterCopies == 3 && ReadPrinterProperties(s.pPrinterDevMode, s.nPrinterDevModeSize).copies == 3; }},
        {"file destination keeps the page's orientation", [](SendToChoice& c) { c.toFile = true; c.orientation = kLandscape; }, true,
         [](const CWndData& s) { return std::string(s.szPrintTo) == "File" && s.nPrinterOrientation == kLandscape; }},
        {"only Properties changed the paper",
         [](SendToChoice& c) {
             // Stands in for the Properties dialog: a block equal to the stored one except for
             // paper size 9. The page's own fields stay untouched, so the difference inside the
             // block alone has to count as a change.
             unsigned char* block = nullptr;
             std::int32_t size = 0;
             NewPrinterProperties(block, size, "laser", 1, kPortrait);
             PrinterProperties p = ReadPrinterProperties(block, size);
             p.paperSize = 9;
             WritePrinterProperties(block, size, p);
             // The choice gets its own copy of the bytes, which is why the temporary block can be
             // deleted on the next line.
             c.editedProperties.assign(block, block + size);
             delete[] block;
         },
         true, [](const CWndData& s) { return ReadPrinterProperties(s.pPrinterDevMode, s.nPrinterDevModeSize).paperSize == 9; }},
        {"another printer gets its own block", [](SendToChoice& c) { c.printerName = "inkjet"; c.copies = 2; }, true,
         [](const CWndData& s) {
             // With a new printer name, the block has to name that printer too and carry the
             // copies from the page, here 2. A block still naming "laser" would hand one printer's
             // properties to another.
             const PrinterProperties p = ReadPrinterProperties(s.pPrinterDevMode, s.nPrinterDevModeSize);
             return p.device == "inkjet" && p.copies == 2 && std::string(s.szPrinterName) == "inkjet";
         }},
    };
    for (const Case& c : cases) {
        TearDown(); // each case from the stored settings of SetUp
        SetUp();
        SendToChoice choice = SendToFromSettings(w);
        c.edit(choice);
        // The return value and bModified are checked separately, because a store could report a
        // change without marking the configuration, or the other way round.
        EXPECT_EQ(StoreSendToPage(choice, w), c.modified) << c.what;
        EXPECT_EQ(w.bModified, c.modified ? 1 : 0) << c.what;
        EXPECT_TRUE(c.holds(w)) << c.what;
    }
}

// A print-screen block of `size` bytes naming `device`, with a driver's own byte at 150.
std::vector<unsigned char> PrintScreenBlock(const std::string& device, std::int32_t size, int paper = 0)
{
    // The trailing parentheses zero the array. Bytes that the properties don't fill are then the
    // same in every block built from the same arguments, which lets the table compare whole blocks
    // byte for byte.
    unsigned char* block = new unsigned char[std::size_t(size) + 1]();
    std::int32_t have = size;
    PrinterProperties p;
    p.device = device;
    // A paper of 0 leaves the paper flag out, so the block makes no paper choice. The orientation
    // and copies flags are set in every case.
    p.fields = kFieldOrientation | kFieldCopies | (paper ? kFieldPaperSize : 0);
    p.orientation = kPortrait;
    p.copies = 1;
    p.paperSize = paper;
    WritePrinterProperties(block, have, p);
    // The marker is written only if the block reaches that far; 200 and 320 bytes, the sizes used
    // below, both do. Finding 0x5A there later shows that the block was updated in place and not
    // built anew.
    if (have > 150)
        block[150] = 0x5A;
    std::vector<unsigned char> bytes(block, block + have);
    delete[] block;
    return bytes;
}

// Replaces the print-screen block of the settings with a copy of these bytes. Empty input means no
// block at all: a null pointer and size 0.
void StoreBlock(CWndData& s, const std::vector<unsigned char>& bytes)
{
    delete[] s.pPrintScreenDevMode;
    s.pPrintScreenDevMode = nullptr;
    s.nPrintScreenDevModeSize = 0;
    if (bytes.empty())
        return;
    s.pPrintScreenDevMode = new unsigned char[bytes.size() + 1]();
    std::copy(bytes.begin(), bytes.end(), s.pPrintScreenDevMode);
    // The size leaves out the extra zero byte allocated above, so reading the block back gives
    // exactly the bytes passed in.
    s.nPrintScreenDevModeSize = std::int32_t(bytes.size());
}

// Returns a copy of the whole block, or an empty vector if there is none, so that a test can
// compare driver bytes as well as known fields.
std::vector<unsigned char> StoredBlock(const CWndData& s)
{
    return s.pPrintScreenDevMode
               ? std::vector<unsigned char>(s.pPrintScreenDevMode, s.pPrintScreenDevMode + s.nPrintScreenDevModeSize)
               : std::vector<unsigned char>();
}

PrinterProperties PrintScreenProperties(const CWndData& s)
{
    return ReadPrinterProperties(s.pPrintScreenDevMode, s.nPrintScreenDevModeSize);
}

// The rows follow the block through its possible fates: untouched, updated in place, replaced by a
// Properties edit, or rebuilt for another printer. Settings and block may differ on purpose: a
// choice of 0 copies is stored as 0, while the block holds 1.
TEST_F(PrinterSettingsTest, PrintScreenSetupStoresTheChoiceAndKeepsTheBlockWithItsPrinter)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> stored; // the block before OK
        std::function<void(PrintScreenChoice&)> edit;
        bool modified;
        std::function<bool(const CWndData&)> holds;
    } cases[] = {
        {"OK without changes", PrintScreenBlock("laser", 200), [](PrintScreenChoice&) {}, false,
         [](const CWndData& s) { return StoredBlock(s) == PrintScreenBlock("laser", 200); }},
        {"OK without changes keeps a block of another device", PrintScreenBlock("inkjet", 200),
         [](PrintScreenChoice&) {}, false,
         [](const CWndData& s) { return StoredBlock(s) == PrintScreenBlock("inkjet", 200); }},
        {"copies into the settings and the block", PrintScreenBlock("laser", 200),
         [](PrintScreenChoice& c) { c.copies = 5; }, true,
         [](const CWndData& s) { return s.nPrintScreenCopies == 5 && PrintScreenProperties(s).copies == 5; }},
        {"no copies: the block still prints one", PrintScreenBlock("laser", 200),
         [](PrintScreenChoice& c) { c.copies = 0; }, true,
         [](const CWndData& s) { return s.nPrintScreenCopies == 0 && PrintScreenProperties(s).copies == 1; }},
        {"landscape", PrintScreenBlock("laser", 200), [](PrintScreenChoice& c) { c.orientation = kLandscape; }, true,
         [](const CWndData& s) {
             // The orientation goes into both places, and the driver byte at 150 has to survive,
             // so the existing block is edited and not swapped for a new one.
             return s.nPrintScreenOrientation == kLandscape && PrintScreenProperties(s).orientation == kLandscape &&
                    s.pPrintScreenDevMode[150] == 0x5A;
         }},
        {"to a file, appended", PrintScreenBlock("laser", 200),
         [](PrintScreenChoice& c) {
             c.toFile = true;
             c.fileName = "/u/screens.txt";
             c.append = true;
         },
         true,
         [](const CWndData& s) {
             // The destination, file name and append flag live only in the settings. The block is
             // compared as a whole to show that choosing a file leaves it alone.
             return s.bPrintScreenToFile == 1 && s.bPrintScreenAppend == 1 &&
                    std::string(s.szPrintScreenFileName) == "/u/screens.txt" &&
                    StoredBlock(s) == PrintScreenBlock("laser", 200);
         }},
        {"another printer: the old printer's block is cleared and rebuilt", PrintScreenBlock("laser", 200),
         [](PrintScreenChoice& c) {
             c.printerName = "inkjet";
             c.copies = 2;
         },
         true,
         [](const CWndData& s) {
             // The size has to be kPropertiesSize, that of a newly made block, and not the 200
             // bytes stored before. Nothing of the laser's longer block may remain.
             const PrinterProperties p = PrintScreenProperties(s);
             return std::string(s.szPrintScreenPrinterName) == "inkjet" && p.device == "inkjet" && p.copies == 2 &&
                    s.nPrintScreenDevModeSize == kPropertiesSize;
         }},
        {"another printer whose block it already is: kept", PrintScreenBlock("inkjet", 200),
         [](PrintScreenChoice& c) { c.printerName = "inkjet"; }, true,
         [](const CWndData& s) {
             // The settings name "laser" while the block already names "inkjet". Choosing "inkjet"
             // changes the name, hence the modified mark, but block and choice now agree, so all
             // 200 bytes stay.
             return PrintScreenProperties(s).device == "inkjet" && s.nPrintScreenDevModeSize == 200 &&
                    s.pPrintScreenDevMode[150] == 0x5A;
         }},
        {"a Properties edit replaces the block and takes the dialog's copies", PrintScreenBlock("laser", 200),
         [](PrintScreenChoice& c) {
             // The edited block says one copy and the dialog says 3. The result takes its length
             // of 320 and paper 9 from the edited block, but its copies from the dialog.
             c.editedProperties = PrintScreenBlock("laser", 320, 9);
             c.copies = 3;
         },
         true,
         [](const CWndData& s) {
             const PrinterProperties p = PrintScreenProperties(s);
             return s.nPrintScreenDevModeSize == 320 && p.paperSize == 9 && p.copies == 3;
         }},
        {"no block yet: one is made for the printer", {}, [](PrintScreenChoice&) {}, true,
         [](const CWndData& s) {
             // Nothing was edited, yet the row counts as modified, because making the missing
             // block is itself a change to the settings. Its values come from the stored name,
             // copies and orientation.
             const PrinterProperties p = PrintScreenProperties(s);
             return p.device == "laser" && p.copies == 1 && p.orientation == kPortrait;
         }},
        {"a block that names no device is rebuilt", PrintScreenBlock("", 200),
         [](PrintScreenChoice& c) { c.orientation = kLandscape; }, true,
         [](const CWndData& s) {
             // An empty device name matches no printer, so the block is made again for "laser" and
             // takes the landscape choice with it.
             const PrinterProperties p = PrintScreenProperties(s);
             return p.device == "laser" && p.orientation == kLandscape;
         }},
    };
    for (const Case& c : cases) {
        TearDown(); // each case from the stored settings of SetUp
        SetUp();
        // SetUp fills in only the settings of the Send To page, so the print-screen ones are set
        // here for every row. The rows expect "laser", one copy and portrait as their starting
        // point.
        SetText(w.szPrintScreenPrinterName, "laser");
        SetText(w.szPrintScreenFileName, "screen.txt");
        w.nPrintScreenCopies = 1;
        w.nPrintScreenOrientation = kPortrait;
        StoreBlock(w, c.stored);
        // Read only after the settings and the block are in place, since the choice has to start
        // out equal to what is stored. Otherwise the rows without edits would see a change.
        PrintScreenChoice choice = PrintScreenFromSettings(w);
        c.edit(choice);
        EXPECT_EQ(StorePrintScreenDialog(choice, w), c.modified) << c.what;
        EXPECT_EQ(w.bModified, c.modified ? 1 : 0) << c.what;
        EXPECT_TRUE(c.holds(w)) << c.what;
    }
}

// Only a change of printer clears a block that names another device; OK alone keeps it.
TEST_F(PrinterSettingsTest, SendToPageKeepsTheBlockWhileThePrinterStays)
{
    // The settings keep naming "laser", so only the block is at odds with them. An unedited store
    // has to leave that mismatch alone and not mark the configuration.
    NewPrinterProperties(w.pPrinterDevMode, w.nPrinterDevModeSize, "inkjet", 1, kPortrait);
    EXPECT_FALSE(StoreSendToPage(SendToFromSettings(w), w));
    EXPECT_EQ(w.bModified, 0);
    EXPECT_EQ(ReadPrinterProperties(w.pPrinterDevMode, w.nPrinterDevModeSize).device, "inkjet");
}

TEST_F(PrinterSettingsTest, PreferencesPageMarksModifiedOnlyOnAChange)
{
    // This choice is stored once unchanged and then copied as the base for the edit, so the second
    // store differs only in the two fields set below.
    PreferencesChoice same = PreferencesFromSettings(w);
    EXPECT_FALSE(StorePreferencesPage(same, w));
    EXPECT_EQ(w.bModified, 0);
    PreferencesChoice changed = same;
    changed.printerTimeout = 99999;
    changed.removeLeadingFF = true;
    EXPECT_TRUE(StorePreferencesPage(changed, w));
    EXPECT_EQ(w.bModified, 1);
    EXPECT_EQ(w.nPrinterTimeout, 32767) << "clamped to the spin range";
    EXPECT_EQ(w.bRemoveLeadingFF, 1);
}

// The third argument picks the printer to check: false for the Send To printer, true for the
// print-screen one. A name found in the list changes nothing; a missing name is replaced by the
// default, along with its block.
TEST_F(PrinterSettingsTest, AMissingPrinterFallsBackToTheDefaultAndIsSaved)
{
    EXPECT_FALSE(FallBackToDefaultPrinter({"laser", "inkjet"}, "inkjet", false, w));
    EXPECT_EQ(w.bModified, 0);
    EXPECT_TRUE(FallBackToDefaultPrinter({"inkjet"}, "inkjet", false, w));
    EXPECT_EQ(std::string(w.szPrinterName), "inkjet");
    EXPECT_EQ(ReadPrinterProperties(w.pPrinterDevMode, w.nPrinterDevModeSize).device, "inkjet");
    EXPECT_EQ(w.bModified, 1) << "the fallback is saved with the session";
    SetText(w.szPrintScreenPrinterName, "gone");
    EXPECT_TRUE(FallBackToDefaultPrinter({"inkjet"}, "inkjet", true, w));
    EXPECT_EQ(std::string(w.szPrintScreenPrinterName), "inkjet");
}

// The printer thread copies the device settings while the settings page changes printers:
// every copy is one whole state, its block that of its printer.
TEST_F(PrinterSettingsTest, DeviceSetupIsCopiedWholeWhileThePageStoresAnotherPrinter)
{
    std::atomic<bool> done{false};
    std::thread page([&] {
        // Even rounds store "inkjet" with 2 copies and odd rounds "laser" with 1. The last round
        // is 399, which is odd, so the final state is "laser".
        for (int i = 0; i < 400; ++i) {
            SendToChoice c = SendToFromSettings(w);
            c.printerName = i % 2 ? "laser" : "inkjet";
            c.copies = i % 2 ? 1 : 2;
            StoreSendToPage(c, w);
        }
        done = true;
    });
    int copies = 0;
    while (!done) {
        const PrintDeviceSetup setup = PrintJobSettingsOf(w).device;
        const PrinterProperties p = ReadPrinterProperties(setup.properties.data(), std::int32_t(setup.properties.size()));
        // Name, block and copies are tied together in every stored state, so a copy taken halfway
        // through a store would show up as a mixed pair, such as "laser" with 2 copies. The state
        // from SetUp fits the same rule before the first store.
        ASSERT_EQ(p.device, setup.printerName);
        ASSERT_EQ(setup.copies, setup.printerName == "inkjet" ? 2 : 1);
        ++copies;
    }
    page.join();
    EXPECT_GT(copies, 0);
    // Read after the join, when no store can still be running, so this is the outcome of the last
    // round.
    const PrintDeviceSetup last = PrintJobSettingsOf(w).device;
    EXPECT_EQ(last.printerName, "laser");
    EXPECT_EQ(last.orientation, kPortrait);
    EXPECT_EQ(ReadPrinterProperties(last.properties.data(), std::int32_t(last.properties.size())).device, "laser");
}

TEST(PrinterPropertiesBlock, FieldsSitAtTheirOffsetsAndDriverBytesStay)
{
    unsigned char* block = nullptr;
    std::int32_t size = 0;
    // A name of 40 characters and 0 copies are both out of range on purpose. The name is cut to 31
    // characters plus a terminator, bytes 0 to 31, and the copies are raised to 1.
    NewPrinterProperties(block, size, std::string(40, 'Q'), 0, kLandscape);
    ASSERT_EQ(size, kPropertiesSize);
    EXPECT_EQ(block[30], 'Q');
    EXPECT_EQ(block[31], 0) << "the name keeps its terminator";
    // The size is a 16-bit value with its low byte first: byte 36 plus byte 37 shifted up by 8.
    EXPECT_EQ(block[36] | block[37] << 8, kPropertiesSize);
    EXPECT_EQ(block[40], kFieldOrientation);
    // The field flags are spread over two bytes in the same order, so the copies flag lands in the
    // upper one, at 41, and the orientation flag in the lower one, at 40.
    EXPECT_EQ(block[41], kFieldCopies >> 8);
    EXPECT_EQ(block[44], kLandscape);
    EXPECT_EQ(block[54], 1) << "copies at least 1";
    block[100] = 0xAB; // a driver's byte
    PrinterProperties p = ReadPrinterProperties(block, size);
    p.paperSize = 9;
    WritePrinterProperties(block, size, p);
    EXPECT_EQ(block[46], 9);
    EXPECT_EQ(block[100], 0xAB);
    delete[] block;
    // Ten bytes hold a short name and zeros but end well before the copies at offset 54. The
    // reader has to return what is there and leave the rest at 0.
    unsigned char shortBlock[10] = {'a', 'b'};
    EXPECT_EQ(ReadPrinterProperties(shortBlock, 10).device, "ab");
    EXPECT_EQ(ReadPrinterProperties(shortBlock, 10).copies, 0) << "no read past the block";
}

} // namespace
