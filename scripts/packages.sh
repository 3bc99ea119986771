# The Debian packages that the project needs. Sourced by run.sh, test.sh and bench/run.

# For the board, the module, the tools and the sample release.
BUILD_PACKAGES=(
    g++ cmake ninja-build
    libboost-dev liblz4-dev zlib1g-dev libcli11-dev
    libssl-dev libssh-dev libradcli-dev
    lz4
)

# For the tests and the benchmarks, beside those.
TEST_PACKAGES=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    g++-powerpc-linux-gnu qemu-user
    clang-format clang-tidy
    python3-pytest python3-pytest-xdist python3-pexpect python3-pyte
    g++-mingw-w64-x86-64-win32 wine wine64 libgnutls30 osslsigncode xvfb xdotool python3-cryptography python3-pefile
    srecord
    lrzsz
    openssh-client
)

# Installs those of the named packages that are missing.
install_packages() {
    local package missing=()
    for package; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
    ((EUID == 0)) || apt=(sudo "${apt[@]}")
    echo "Installing ${missing[*]}"
    "${apt[@]}" update
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}
