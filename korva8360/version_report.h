/// Which build of the module this is.
#pragma once

namespace korva {

struct BuildIdentity {
    const char* version;
    const char* id;
    const char* date;
    const char* time;
    int targetVersion; ///< The release that the installer installs.
};
inline constexpr BuildIdentity kBuild = {"v1.80", "8db35a825bb8d6ae", "Nov 10 2018", "21:29:27", 180};

/// Whatever is left here appears at the end of the long report.
extern char debugMsgs[2048];

/// The long report: with `detail` it ends with the boot monitor's version. Returns 0.
int ver(int detail);
/// The short report. Returns 0, or -1 when the module carries no table of versions.
int ver_abbrev();
int korvaSwVersion(int abbreviated, int detail);

} // namespace korva
