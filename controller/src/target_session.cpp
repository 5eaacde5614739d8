#include "target_session.h"

#include <cmath>

#include "ctl_error.h"
#include "pending_calls.h"
#include "process_lookup.h"
#include "remote_image.h"

DWORD to_ms(double seconds) { return static_cast<DWORD>(std::lround(seconds * 1000.0)); }

target_session::target_session(const target_options& options, bool check_if_loaded)
    : options_(options),
      dll_(open_dll_image(options.dll)),
      process_(options.pid ? options.pid : find_process_by_name(options.name)) {
    if (!check_if_loaded && process_.loaded_base(dll_)) return;
    const std::string reason = reason_location_fails(process_);
    if (!reason.empty())
        throw ctl_error("the DLL cannot measure process " + std::to_string(process_.pid()) + ": " + reason +
                        " (nothing was loaded)");
}

std::unique_ptr<target_lock> target_session::lock() {
    auto lock = std::make_unique<target_lock>(process_.pid(), options_.lock_timeout_s);
    wait_for_pending_calls(process_.handle(), process_.pid(), to_ms(options_.lock_timeout_s));
    return lock;
}

void target_session::call(dll_export which) {
    if (!loaded_) {
        const std::uintptr_t base = process_.ensure_loaded(dll_, options_.call_timeout_s);
        exports_ = loaded_export_addresses(process_, base, dll_.path);
        loaded_ = true;
    }
    process_.run_thread(exports_[static_cast<int>(which)], 0, options_.call_timeout_s, export_name(which));
}
