/*
 * Print steps run as closures on the printer thread, so the host session and the user's commands
 * do not work on the job at the same time; the hook overrides wait for their step, while the Post
 * methods return once it is queued.
 */
#include "printer/printer_hooks.h"

PrinterHooks::~PrinterHooks()
{
    m_thread.Call([this] { m_job.EndJob(); });
}

void PrinterHooks::DecodeSCSData(const std::uint8_t* data, std::size_t length, bool beginJob, bool endJob)
{
    m_thread.Call([&] { m_job.DecodeSCSData(data, length, beginJob, endJob); });
}

void PrinterHooks::LoadForm()
{
    m_thread.Call([this] { m_job.LoadForm(); });
}

bool PrinterHooks::StartPrintJob(bool beginOfJob)
{
    bool ok = false;
    // Capturing ok by reference holds because Call returns after the closure has run.
    m_thread.Call([&] { ok = m_job.StartPrintJob(beginOfJob); });
    return ok;
}

void PrinterHooks::FlushPrintBuffer(std::uint32_t)
{
    m_thread.Call([this] { m_job.FlushPrintBuffer(false); });
}

void PrinterHooks::FinishPrintRecord(std::uint32_t, bool endOfJob)
{
    m_thread.Call([&] { m_job.FinishPrintRecord(endOfJob); });
}

void PrinterHooks::PostFormFeed()
{
    m_thread.Post([this] { m_job.PrintFormFeed(); });
}

void PrinterHooks::PostCancel()
{
    m_thread.Post([this] { m_job.Cancel(); });
}

void PrinterHooks::PostEndJob()
{
    m_thread.Post([this] { m_job.EndJob(); });
}
