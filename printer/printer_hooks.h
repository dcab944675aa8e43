// The printer subsystem's data-stream hooks: every print call of the host session runs the
// print job on the printer thread, which owns the device; the user's commands are queued.
#pragma once

#include "host/data_stream_hooks.h"
#include "printer/print_job.h"
#include "printer/printer_thread.h"

class PrinterHooks : public IDataStreamHooks {
public:
    explicit PrinterHooks(IPrintDevice* device) : m_job(device) {}
    ~PrinterHooks() override; // the open document or file is ended

    void DecodeSCSData(const std::uint8_t* data, std::size_t length, bool beginJob, bool endJob) override;
    void LoadForm() override;
    bool StartPrintJob(bool beginOfJob) override;
    void FlushPrintBuffer(std::uint32_t address) override;
    void FinishPrintRecord(std::uint32_t address, bool endOfJob) override;

    void PostFormFeed();
    void PostCancel();
    // A disconnect: the job's document ends.
    void PostEndJob();
    int JobState() const { return m_job.State(); }

private:
    PrintJob m_job;
    PrinterThread m_thread; // ended before the job
};
