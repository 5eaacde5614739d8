#include "target_session.h"

#include <cmath>

#include "process_lookup.h"

DWORD to_ms(double seconds) { return static_cast<DWORD>(std::lround(seconds * 1000.0)); }

target_session::target_session(const target_options& options)
    : options_(options),
      dll_(open_dll_image(options.dll)),
      process_(options.pid ? options.pid : find_process_by_name(options.name)) {}

std::unique_ptr<target_lock> target_session::lock() {
    return std::make_unique<target_lock>(process_.pid(), to_ms(options_.lock_timeout_s));
}

void target_session::call(dll_export which) {
    if (!base_) base_ = process_.ensure_loaded(dll_, to_ms(options_.call_timeout_s));
    process_.run_thread(base_ + dll_.offset_of(which), 0, to_ms(options_.call_timeout_s), export_name(which));
}
