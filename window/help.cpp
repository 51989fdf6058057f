// Help of the graph window: the three help files under $VEM/X11_defaults,
// found once per process, and shown by the host's help viewer.  The
// viewer is started without a shell, so neither VEM nor a path can change
// what runs.
#include "host/libvembra.h"
#include "host/vembra_files.h"
#include "host/vembra_graphics.h"
#include "window/dialog.h"
#include "window/modes.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool help_checked = false;
std::string begin_help, study_help, modify_help;

bool readable(const std::string &path) {
    FILE *file = vembra_open_regular(path.c_str(), nullptr, 0);
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// A directory the process may enter, tested without changing the working
// directory (which other threads of the host rely on).
bool enterable(const std::string &dir) {
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), X_OK) == 0;
}

} // namespace

extern "C" void InitPlexorHelp(void) {
    if (help_checked)
        return;
    help_checked = true;
    const char *vem = std::getenv("VEM");
    std::string dir = vem ? std::string(vem) + "/X11_defaults" : std::string();
    if (!vem || !enterable(dir)) {
        PlexorMessage("Help Directory does not exist\nHelp not available");
        PlexorAlert();
        return;
    }
    begin_help = dir + "/PlexorBegin.help";
    study_help = dir + "/PlexorStudy.help";
    modify_help = dir + "/PlexorModify.help";
    if (!readable(begin_help) || !readable(study_help) || !readable(modify_help)) {
        PlexorMessage("Help Files does not exist\nHelp not available");
        PlexorAlert();
    }
}

extern "C" void DisplayHelp(const char *file) {
    if (!file || !*file)
        return;
    const char *vem = std::getenv("VEM");
    std::string command = vem ? std::string(vem) + "/bin/xless  " + file + " " : std::string("xless  ") + file;
    if (winsystem(command.c_str(), 1) != 0)
        vemprint("help error: winsystem failed\r\n");
}

extern "C" void DisplayBeginHelp(void) { DisplayHelp(begin_help.c_str()); }
extern "C" void DisplayStudyHelp(void) { DisplayHelp(study_help.c_str()); }
extern "C" void DisplayModifyHelp(void) { DisplayHelp(modify_help.c_str()); }
