/// The window control block. The port master owns it; a window's process passes it to every call of the library.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/executive/names.h"
#include "menus/logs/rings.h"
#include "menus/windows/keys.h"
#include "monitor/security/user_record.h"

#include <array>
#include <cstdint>

namespace korva {

struct vr_app_menu_entry;
struct win_handle;

// The terminal. Rows and columns count from 1.
constexpr int kScreenColumns = 80;
constexpr int kFullWindowRows = 21;
constexpr int kHalfWindowRows = 10;
constexpr int kDividerRow = 11;
constexpr int kLowerWindowRow = 12;
constexpr int kFirstKeyRow = 22;
constexpr int kDialogRow = 24;

/// How the point screens of a port lay out their lists.
enum class DisplayMode : std::uint16_t { columns = 0, descriptions = 1, percent = 2 };

/// An exchange, and its handle for a process of another partition.
struct vr_channel {
    Xid exchange = Xid::none;
    Xid queue = Xid::none;
};

/// The tables that all windows of a partition share.
struct vr_shared_tables {
    SoeRing* soe = nullptr;
    CosRing* cos = nullptr;
    LoginRing* logins = nullptr;
    UserEventRing* userEvents = nullptr;
    sbe32* forcedPoints = nullptr; ///< How many points the menus keep forced.
};

struct vr_wcb {
    // The place on the terminal. The first row holds the title.
    int rows = kFullWindowRows;
    int firstRow = 1;
    /// The scroll position: the row of the screen's own numbering that lies under the title.
    int virtualRow = 1;
    /// The same, for applications that call the forms without "_32".
    int plainVirtualRow = 1;
    std::array<const vr_key_entry*, 3> keyLists{}; ///< By `KeySlot`.

    // Written by the port master.
    bool current = false; ///< Gets the keys, and has the key lines and the dialog line.
    bool inputWanted = false;
    bool held = false;    ///< The master is asking a question in the window, whose own output waits.
    bool closing = false; ///< Nothing is shown any more, and every key is `key::logOut`.
    const UserRecord* login = nullptr;

    // The process that runs in the window.
    Pid process = Pid::none;
    p2vName processName{};
    bool interPartition = false;
    int application = 0;     ///< Whose menu was chosen last.
    int acksOutstanding = 0; ///< Of the controls that were sent from this window.
    /// What the master gives back for a process that it has to delete.
    std::array<win_handle*, 4> winHandles{};
    void* transferBuffer = nullptr;

    // The port.
    char portName[6] = "";
    bool network = false;
    DisplayMode displayMode = DisplayMode::descriptions;
    vr_channel requests;
    vr_channel commands;
    vr_channel output;
    /// The text that the output filter is writing.
    std::array<char, 300> messageArea{};

    // The system.
    vr_shared_tables tables;
    Ptr32<vr_app_menu_entry>* menuRoots = nullptr; ///< One list for each partition.
    int partitionId = 0;                           ///< 0 with a single partition, otherwise counted from 1.
    int partitionCount = 1;

    [[nodiscard]] bool fullScreen() const { return rows == kFullWindowRows; }
    /// Whether a row of the screen's own numbering lies in the window, below its title.
    [[nodiscard]] bool shows(int row) const { return row > virtualRow && row < virtualRow + rows; }
    [[nodiscard]] int terminalRow(int row) const { return row - virtualRow + firstRow; }
    [[nodiscard]] int middleRow() const { return virtualRow + rows / 2; }
    [[nodiscard]] const vr_key_entry* keyList(KeySlot slot) const { return keyLists[number(slot)]; }
};

} // namespace korva
