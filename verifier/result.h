#pragma once

/// How an operation ended. The numbers are the program's exit codes, which scripts rely on.
enum class Result {
    Success = 0,
    NoContainer = 1,
    NotSigned = 2,
    WrongPublisher = 3,
    NoTargetFolder = 4,
    OutputFailed = 6,
    NothingToExtract = 7,
    BadCommandLine = 99,
};

/// What the process will exit with. Every check and extraction leaves its result here.
inline Result exitCode = Result::Success;
