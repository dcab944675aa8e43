/*
 * Keeps a thread-local pointer to the record being sent and, when trace bytes are asked for, swaps
 * that record for its masked copy. The TracedInboundRecord objects form a stack through m_pOuter,
 * so they must end on the thread that made them, in reverse order.
 */
#include "host/trace_masking.h"

#include <algorithm>

namespace {

thread_local const TracedInboundRecord* t_pRecord = nullptr;

std::vector<std::uint8_t> Doubled(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        out.push_back(b);
        if (b == 0xFF)
            out.push_back(0xFF);
    }
    return out;
}

// Replaces the last run of `find` in `bytes` by `with`; false when there is none.
bool ReplaceLast(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& find,
                 const std::vector<std::uint8_t>& with)
{
    if (find.empty())
        return false;
    auto at = std::find_end(bytes.begin(), bytes.end(), find.begin(), find.end());
    if (at == bytes.end())
        return false;
    const auto offset = at - bytes.begin();
    bytes.erase(at, at + static_cast<std::ptrdiff_t>(find.size()));
    bytes.insert(bytes.begin() + offset, with.begin(), with.end());
    return true;
}

} // namespace

TracedInboundRecord::TracedInboundRecord(const std::vector<std::uint8_t>& record, const std::vector<std::size_t>& secret)
    : m_pOuter(t_pRecord)
{
    // With an outer record in place even an empty secret list must register, or the lookup would
    // search for the outer record's bytes.
    if (secret.empty() && !m_pOuter)
        return; // nothing to hide
    m_Record = record;
    m_Masked = record;
    for (std::size_t i : secret)
        if (i < m_Masked.size())
            m_Masked[i] = kHostAsterisk;
    t_pRecord = this;
}

TracedInboundRecord::~TracedInboundRecord()
{
    if (t_pRecord == this)
        t_pRecord = m_pOuter;
}

std::vector<std::uint8_t> MaskedForTrace(const std::uint8_t* sent, std::size_t length)
{
    std::vector<std::uint8_t> out(sent, sent + length);
    const TracedInboundRecord* r = t_pRecord;
    if (!r)
        return out;
    // The form with FF doubled is tried first, then the plain one. A hidden FF goes out as FF FF
    // but is masked by a single 5C, so the result can be shorter than the input.
    if (!ReplaceLast(out, Doubled(r->m_Record), Doubled(r->m_Masked)) && !ReplaceLast(out, r->m_Record, r->m_Masked))
        out.assign(out.size(), kHostAsterisk); // the record is in there in a form not known here
    return out;
}

std::vector<std::size_t> TracedRecordSecrets(const std::uint8_t* part, std::size_t length, std::size_t offset)
{
    std::vector<std::size_t> secret;
    const TracedInboundRecord* r = t_pRecord;
    if (!r)
        return secret;
    // The offset is checked first so that the subtraction cannot wrap; the comparison then stays
    // inside the record.
    const bool ours = offset <= r->m_Record.size() && length <= r->m_Record.size() - offset &&
                      std::equal(part, part + length, r->m_Record.begin() + static_cast<std::ptrdiff_t>(offset));
    for (std::size_t i = 0; i < length; ++i)
        if (!ours || r->m_Masked[offset + i] != r->m_Record[offset + i])
            secret.push_back(i);
    return secret;
}
