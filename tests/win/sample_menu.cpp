// The WIN tests run the sample application without the menus, so its menu's process has nothing to register with.
#include "examples/application/menu.h"

namespace sample {
namespace {

void registerNothing(const korva::StartArguments&) {}

} // namespace

const korva::proc_desc kMenuRegistration{
    .name = "SMPM", .priority = 100, .supervisorStack = 0x400, .userStack = 0x1000, .entry = registerNothing};

} // namespace sample
