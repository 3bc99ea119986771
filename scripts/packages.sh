# The Debian packages that the project needs. Sourced by the scripts that build.

# For the board, the module, the tools and the sample release.
BUILD_PACKAGES=(
    g++ cmake ninja-build
    libboost-dev liblz4-dev zlib1g-dev libcli11-dev
    libssl-dev libssh-dev
    lz4 python3 socat
)

# For the tests and the benchmarks, beside those.
TEST_PACKAGES=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    g++-powerpc-linux-gnu qemu-user
    python3-pytest python3-pytest-xdist python3-pexpect python3-pyte
    g++-mingw-w64-x86-64-win32 wine wine64 libgnutls30 osslsigncode xvfb xdotool python3-cryptography python3-pefile
    srecord
    lrzsz strace
    openssh-client freeradius
    clang libclang-rt-14-dev
)

LINT_PACKAGES=(git clang-format clang-tidy)

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# Installs those of the named packages that are missing.
install_packages() {
    local package missing=()
    for package; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    local apt=(as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
    echo "Installing ${missing[*]}"
    "${apt[@]}" update
    # The tests start a RADIUS server of their own, on loopback. The package's service must never run.
    local keep_off=false
    [[ " ${missing[*]} " != *" freeradius "* ]] || keep_off=true
    ! $keep_off || as_root systemctl mask freeradius 2>/dev/null || true
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
    if $keep_off; then
        as_root service freeradius stop &>/dev/null || true
        as_root update-rc.d freeradius disable &>/dev/null || true
    fi
}
