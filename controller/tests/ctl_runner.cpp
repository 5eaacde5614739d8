#include "ctl_runner.h"

ctl_result run_controller(const std::string& arguments, const temp_folder& folder) {
    child_process ctl(windows_path(CTL_EXE), arguments, folder);
    if (!ctl.started())
        return {0xFFFFFFFF, "", "could not start the controller (error " + std::to_string(ctl.start_error()) + ")"};
    if (!ctl.wait(120000)) return {0xFFFFFFFE, ctl.out(), ctl.err() + "\n(killed after two minutes)"};
    return {ctl.exit_code(), ctl.out(), ctl.err()};
}
