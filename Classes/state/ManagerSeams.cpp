/*
 * Keeps the result of launchManagerSeams in a const static, so the functions cannot be exchanged
 * after the first call.
 */
#include "state/ManagerSeams.h"

namespace manager_detail {
const ManagerSeams& seams()
{
    static const ManagerSeams installed = launchManagerSeams();
    return installed;
}
} // namespace manager_detail
