// The client's entry points: initialisation with its LU links, the dispatcher thread that
// calls the receive routine, routing of sent messages, and the configuration record.
#include "snaclient/client.h"

#include "snaclient/test_lu.h"
#include "snaclient/tn3270e_link.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace snaclient {

namespace {

// The queue entry owns msg. after may be empty; otherwise it runs on the dispatcher thread once
// the routine has returned.
struct Delivery {
    FmiMessage* msg;
    std::function<void()> after;
};

// Links put messages in through Deliver, one dispatcher thread calls the receive routine for each,
// and the routine fetches the message with Receive. A message has one owner at a time: the queue,
// then m_pCurrent, then whoever fetched it.
class CClient final : public ILinkSink {
public:
    CClient(std::vector<LuConfig> lus);
    ~CClient() override;

    void Deliver(FmiMessage* msg, std::function<void()> after) override;
    int32_t Receive(FmiMessage** msg, uint32_t* waiting);
    int32_t Send(FmiMessage* msg);
    void SetRoutine(FmiReceiveRoutine routine) { m_Routine.store(routine); }
    const std::vector<std::uint8_t>& Record() const { return m_Record; }
    bool WaitIdle(std::uint32_t timeoutMs);

private:
    void Run();
    CLuLink* LinkFor(const FmiMessage& msg) const;
    void RefuseOpen(FmiMessage* msg, std::uint16_t code);

    std::vector<std::unique_ptr<CLuLink>> m_Links;
    std::vector<std::uint8_t> m_Record;
    std::atomic<FmiReceiveRoutine> m_Routine{nullptr};
    std::mutex m_Lock; // guards the queue and the flags below
    std::condition_variable m_Changed;
    std::deque<Delivery> m_Queue;
    bool m_bStopping = false;
    bool m_bBusy = false;
    FmiMessage* m_pCurrent = nullptr; // touched by the dispatcher thread only
    std::thread::id m_DispatcherId;
    std::thread m_Thread;
};

CClient::CClient(std::vector<LuConfig> lus) : m_Record(BuildConfigRecord(lus))
{
    // One link per LU in configuration order, so an index in m_Links equals the slot; LinkFor
    // depends on this.
    for (std::size_t slot = 0; slot < lus.size(); ++slot) {
        if (lus[slot].bTestLink)
            m_Links.push_back(MakeTestLuLink(*this, lus[slot], slot));
        else
            m_Links.push_back(std::make_unique<CTn3270eLink>(*this, lus[slot], slot));
    }
    // Started last, when the members Run uses exist. Anything a link delivers earlier waits in the
    // queue.
    m_Thread = std::thread([this] { Run(); });
}

CClient::~CClient()
{
    for (auto& link : m_Links)
        link->Stop();
    {
        // Set under the lock so that the dispatcher cannot miss it between testing its condition
        // and going to sleep.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_bStopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
    // The dispatcher has ended, so no lock is needed. The after functions of these entries are not
    // run.
    for (auto& d : m_Queue)
        sepdburl(d.msg);
    // Destroys the links while the queue and lock still exist; as the first member, m_Links would
    // otherwise outlive them.
    m_Links.clear();
}

// Takes ownership in either case: the message is queued, or freed once the client is stopping.
void CClient::Deliver(FmiMessage* msg, std::function<void()> after)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_bStopping) {
            m_Queue.push_back({msg, std::move(after)});
            msg = nullptr;
        }
    }
    if (msg)
        sepdburl(msg);
    m_Changed.notify_all();
}

void CClient::Run()
{
    m_DispatcherId = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_bStopping || !m_Queue.empty(); });
        // Tested before the queue is used, so messages still waiting at shutdown are left to the
        // destructor.
        if (m_bStopping)
            return;
        Delivery d = std::move(m_Queue.front());
        m_Queue.pop_front();
        // Set under the same lock as the pop, so WaitIdle never sees an empty queue while a
        // message is being handled.
        m_bBusy = true;
        // The routine may call Receive or Send, and both can take m_Lock.
        lock.unlock();
        m_pCurrent = d.msg;
        if (FmiReceiveRoutine routine = m_Routine.load())
            routine(); // no lock held
        // Still set when no routine is installed or the routine did not fetch the message.
        if (m_pCurrent)
            sepdburl(m_pCurrent); // not fetched
        m_pCurrent = nullptr;
        if (d.after)
            d.after();
        lock.lock();
        m_bBusy = false;
        m_Changed.notify_all();
    }
}

// False on timeout. Called from the receive routine it can only time out, as m_bBusy stays set
// until that returns. The dispatcher sleeps on the same condition variable, hence notify_all
// everywhere.
bool CClient::WaitIdle(std::uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_Queue.empty() && !m_bBusy; });
}

// Works only inside the receive routine and once per call, since fetching clears m_pCurrent and
// makes the caller the owner. waiting excludes the fetched message: with three queued at the
// start, the first fetch reports 2.
int32_t CClient::Receive(FmiMessage** msg, uint32_t* waiting)
{
    if (std::this_thread::get_id() != m_DispatcherId || !m_pCurrent)
        return FMI_E_NO_MESSAGE;
    *msg = m_pCurrent;
    m_pCurrent = nullptr;
    if (waiting) {
        std::lock_guard<std::mutex> lock(m_Lock);
        *waiting = uint32_t(m_Queue.size());
    }
    return FMI_OK;
}

CLuLink* CClient::LinkFor(const FmiMessage& msg) const
{
    // An open request to the SSCP is matched by LU name; other messages go by the slot in their
    // destination index.
    if (msg.msgtype == FMI_OPEN && msg.qualifier == FMI_Q_REQUEST && msg.type == FMI_T_SSCP) {
        std::string name = OpenRequestLuName(msg);
        for (const auto& link : m_Links)
            if (link->Config().name == name)
                return link.get();
        return nullptr;
    }
    // The low byte counts from 1: 0x0102 gives slot 1. A low byte of 0 wraps to a huge value,
    // which the size test rejects.
    std::size_t slot = (msg.desti & 0xFF) - 1;
    if (msg.destl != kClientLocality || msg.destp != kClientPartner || slot >= m_Links.size())
        return nullptr;
    return m_Links[slot].get();
}

void CClient::RefuseOpen(FmiMessage* msg, std::uint16_t code)
{
    // The request itself becomes the reply: elements dropped, addresses swapped, error codes set.
    // It reaches the emulator through the receive routine, while Send returns FMI_OK.
    while (msg->first)
        sbpiberl(msg);
    FmiSwapAddresses(msg);
    msg->qualifier = FMI_Q_ERROR;
    FmiPut16(msg->sense1, code);
    FmiPut16(msg->sense2, 0);
    Deliver(msg, {});
}

// The caller gives up msg whatever the result: it goes to a link, comes back as a refusal, or is
// freed.
int32_t CClient::Send(FmiMessage* msg)
{
    CLuLink* link = LinkFor(*msg);
    if (!link) {
        if (msg->msgtype == FMI_OPEN && msg->qualifier == FMI_Q_REQUEST) {
            RefuseOpen(msg, FMI_OPEN_NOT_VERIFIED); // no such LU here
            return FMI_OK;
        }
        sepdburl(msg);
        return FMI_E_PARAMETER;
    }
    link->FromEmulator(msg);
    return FMI_OK;
}

std::mutex g_InitLock; // guards g_pClient against init and term racing each other
std::unique_ptr<CClient> g_pClient;
std::atomic<CClient*> g_pActive{nullptr}; // g_pClient while it may be used without the lock

} // namespace

FmiMessage* CLuLink::NewTo(std::uint8_t l, std::uint8_t p, std::uint16_t i, bool plu, std::uint8_t msgtype,
                           std::uint32_t elements) const
{
    FmiMessage* m = sepdbubl(elements);
    if (!m)
        return nullptr;
    m->msgtype = msgtype;
    m->srcl = kClientLocality;
    m->srcp = kClientPartner;
    m->srci = plu ? PluIndex(m_nSlot) : SscpIndex(m_nSlot);
    m->destl = l;
    m->destp = p;
    m->desti = i;
    return m;
}

// The parameter is the message being answered; its source becomes the destination.
FmiMessage* CLuLink::NewReply(const FmiMessage& reply, bool plu, std::uint8_t msgtype, std::uint32_t elements) const
{
    return NewTo(reply.srcl, reply.srcp, reply.srci, plu, msgtype, elements);
}

bool AppendData(FmiMessage* msg, const std::uint8_t* data, std::size_t length, std::size_t start,
                std::size_t perElement)
{
    // start must be below FMI_ELEMENT_DATA and perElement above 0, or the loop would not advance.
    // Ten bytes with start 3 and perElement 4 make chunks of 4, 4 and 2, with endd 6, 6 and 4, as
    // endd is inclusive. On failure the elements already added stay in msg.
    perElement = std::min<std::size_t>(perElement, FMI_ELEMENT_DATA - start);
    for (std::size_t done = 0; done < length;) {
        FmiElement* e = sbpibegt(msg);
        if (!e)
            return false;
        std::size_t n = std::min(perElement, length - done);
        std::memcpy(e->data + start, data + done, n);
        e->startd = std::uint16_t(start);
        e->endd = std::uint16_t(start + n - 1);
        done += n;
    }
    return true;
}

std::vector<std::uint8_t> MessageData(const FmiMessage& msg)
{
    std::vector<std::uint8_t> out;
    for (const FmiElement* e = msg.first; e; e = e->next)
        if (e->endd >= e->startd && e->endd < FMI_ELEMENT_DATA)
            out.insert(out.end(), e->data + e->startd, e->data + e->endd + 1);
    return out;
}

std::string OpenRequestLuName(const FmiMessage& msg)
{
    if (!msg.first)
        return {};
    // Ten bytes at offset 11, cut at the first blank or NUL: "LU01" padded with blanks gives
    // "LU01".
    std::string name(reinterpret_cast<const char*>(msg.first->data + 11), 10);
    name.erase(std::find_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\0'; }), name.end());
    return name;
}

bool WaitClientIdle(std::uint32_t timeoutMs)
{
    // Read without g_InitLock: holding it while waiting would block a routine that calls sbpusend,
    // and the queue could not drain.
    CClient* client = g_pActive.load();
    return client && client->WaitIdle(timeoutMs);
}

} // namespace snaclient

using snaclient::g_InitLock;
using snaclient::g_pActive;
using snaclient::g_pClient;

extern "C" {

int32_t sbpuinit_dll(const char*, const char* configFile, void*, void* workArea, void*, uint32_t* c1, uint32_t*,
                     uint32_t*, uint32_t*, uint32_t*)
{
    if (!workArea || !c1)
        return FMI_E_PARAMETER;
    std::lock_guard<std::mutex> lock(g_InitLock);
    // A second initialisation fails and leaves the running client as it is.
    if (g_pClient)
        return FMI_E_STATE;
    auto lus = snaclient::LoadLuConfig(configFile ? configFile : snaclient::DefaultConfigFile());
    if (lus.empty())
        return FMI_E_CONFIG;
    g_pClient = std::make_unique<snaclient::CClient>(std::move(lus));
    g_pActive.store(g_pClient.get());
    return FMI_OK;
}

int32_t sbputerm(void)
{
    std::unique_ptr<snaclient::CClient> client;
    {
        std::lock_guard<std::mutex> lock(g_InitLock);
        g_pActive.store(nullptr);
        // Only moved out under the lock and destroyed after it is released. The join waits for a
        // routine that may be in sbpusend, which needs g_InitLock. For the same reason the routine
        // must not call sbputerm: the thread would join itself.
        client.swap(g_pClient);
    }
    return client ? FMI_OK : FMI_E_STATE; // the client's threads are joined here
}

int32_t sbpurcvx(FmiMessage** msg, uint32_t* waiting, uint32_t)
{
    if (!msg)
        return FMI_E_PARAMETER;
    *msg = nullptr;
    // The dispatcher calls the routine while the client exists; sbputerm joins it first.
    snaclient::CClient* client = g_pActive.load();
    return client ? client->Receive(msg, waiting) : FMI_E_STATE;
}

int32_t sbpusend(FmiMessage* msg)
{
    if (!msg)
        return FMI_E_PARAMETER;
    std::lock_guard<std::mutex> lock(g_InitLock);
    if (!g_pClient) {
        // The message is consumed on this failure too, so the caller must not free it again.
        sepdburl(msg);
        return FMI_E_STATE;
    }
    return g_pClient->Send(msg);
}

int32_t sepdrout(FmiReceiveRoutine routine)
{
    std::lock_guard<std::mutex> lock(g_InitLock);
    // Needs a client. Messages dispatched before a routine is set are freed unseen.
    if (!g_pClient || !routine)
        return FMI_E_STATE;
    g_pClient->SetRoutine(routine);
    return FMI_OK;
}

int32_t sepdcrec(void* block, uint32_t size, uint32_t* out)
{
    if (!out)
        return FMI_E_PARAMETER;
    std::lock_guard<std::mutex> lock(g_InitLock);
    // before sbpuinit the record comes from the default configuration file
    std::vector<std::uint8_t> own;
    if (!g_pClient)
        own = snaclient::BuildConfigRecord(snaclient::LoadLuConfig(snaclient::DefaultConfigFile()));
    const auto& record = g_pClient ? g_pClient->Record() : own;
    // A null block asks for the size alone, so a caller can allocate and call again.
    if (!block) {
        *out = uint32_t(record.size());
        return FMI_CR_SIZE_RETURNED;
    }
    if (size < record.size())
        return FMI_E_PARAMETER;
    std::memcpy(block, record.data(), record.size());
    // The first pointer-sized bytes of the copy are overwritten with the address just behind them.
    // The pointer refers to this block, so moving the block elsewhere leaves it pointing at the
    // old place.
    std::uint8_t* data = static_cast<std::uint8_t*>(block) + sizeof(void*);
    std::memcpy(block, &data, sizeof data);
    *out = uint32_t(record.size());
    return FMI_OK;
}

} // extern "C"
