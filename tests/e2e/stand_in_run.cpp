#include "stand_in_run.h"

#include "process_runner.h"

std::string stand_in_run::file(const std::string& name) const { return read_file(dir + name); }

stand_in_run run_stand_in(const std::string& exe, const std::vector<std::string>& args) {
    stand_in_run run;
    run.dir = make_temp_dir("ft_e2e");
    copy_into(build_file("pellvar_frame_times.dll"), run.dir);
    std::vector<std::string> all = {"--quiet", "--truth", run.dir + "truth.csv", "--dll",
                                    run.dir + "pellvar_frame_times.dll"};
    all.insert(all.end(), args.begin(), args.end());
    run.exit_code = run_program(build_file("host/" + exe + ".exe"), all, run.dir + "game.log");
    return run;
}
