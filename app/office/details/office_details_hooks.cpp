/*
 * Keeps the hook in one function-local static, empty until assigned.
 */
#include "office/details/office_details_hooks.h"

namespace quilta {

OfficeDetailsHooks::ControlSection& OfficeDetailsHooks::controlSection() {
    static ControlSection section;
    return section;
}

}  // namespace quilta
