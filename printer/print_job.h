// Print jobs of a printer session: SCS records through the decoder and DSC page images of
// the presentation space, to a print file or to a print device. The job state changes
// through core/print_job_state.h; the device is used only by the thread that calls the job
// (the printer thread).
#pragma once

#include "printer/print_device.h"
#include "printer/print_job_settings.h"
#include "printer/scs_decoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum PrintJobState : std::int32_t {
    kJobIdle = 0,
    kJobEnded = 1,
    kJobRunning = 2,
    kJobFailed = 3,
    kJobCancelled = 4,
    kJobCancelledEnded = 5,
};

// The print file for [Printer] PrinterFileName: a relative name is in the user folder.
std::string PrintFilePath(const std::string& name);

class PrintJob {
public:
    explicit PrintJob(IPrintDevice* device) : m_device(device) {}

    // SCS: one record; sets the session's sense code on a format error (0x1001) or a
    // failed start (0x0801).
    void DecodeSCSData(const std::uint8_t* data, std::size_t length, bool bBeginJob, bool bEndJob);
    void LoadForm();
    // DSC: the presentation space's page image.
    bool StartPrintJob(bool bBeginJob);
    void FlushPrintBuffer(bool bEndJob);
    void FinishPrintRecord(bool bEndJob);
    // User commands.
    void PrintFormFeed();
    void Cancel();
    // Ends an open document or file (disconnect, exit).
    void EndJob();

    int State() const;

private:
    enum class Flush { Intermediate, EndOfRecord };

    // The job's copy of the settings; a record outside any job takes one.
    const PrintJobSettings& Settings();
    void BeginSettings();
    bool ToFile();
    bool Start(bool bBeginJob, bool dsc);
    void Output(std::string text, Flush reason, bool bEndJob, bool dsc);
    void EndBookkeeping();
    bool WriteFile(const std::string& text, bool bEndJob);
    void PrintText(const std::string& text);
    void PrintSegment(const std::string& segment);
    void NewLine();
    void BreakPage();
    void EndDocument();
    std::string DscText() const;
    void Repaint();
    void SetState(int state);

    IPrintDevice* m_device;
    std::optional<PrintJobSettings> m_settings; // from the job's beginning to its end
    ScsDecoder m_decoder;
    bool m_documentOpen = false;
    bool m_jobOutput = false;  // something of the job went out: leading form feeds are kept
    bool m_startReported = false;
    bool m_truncate = false;   // the next file write starts the file anew
    int m_line = 0, m_column = 0;
};
