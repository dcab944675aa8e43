/*
 * Builds the Open request for the client tests, with the LU name in a blank-padded field.
 */
#include "client_fixture.h"

#include <cstring>

ClientFixture* ClientFixture::s_pCurrent = nullptr;

FmiMessage* OpenRequest(const std::string& lu)
{
    FmiMessage* m = sepdbubl(2);
    m->msgtype = FMI_OPEN;
    m->srcp = FMI_EMULATOR_PARTNER;
    m->srci = 0x0100;
    m->qualifier = FMI_Q_REQUEST;
    m->type = FMI_T_SSCP;
    std::memset(m->first->data + 1, ' ', 20);
    // The name may have at most 10 characters, to fit bytes 11 to 20.
    std::memcpy(m->first->data + 11, lu.data(), lu.size());
    m->first->startd = 1;
    m->first->endd = 38;
    return m;
}
