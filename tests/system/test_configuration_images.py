"""Every loader judges an image of a configuration alike: `sc` of records and of a binary, `rstrcfg`, `dl`, and the
starter that loads device.shx into blank memory. What would lose a configuration is refused, and changes nothing."""

import subprocess

import pytest
from board import BUILD, REPOSITORY
from releases import SAMPLE_CONFIGURATION
from test_configuration_commands import configuration, system_crc, through_dl, through_rstrcfg, through_sc

BASE = 0x50010000
HEAP_END, LEAST_HEAP = 0x50FFFFF0, 65536
SINGLE_HEADER, GLOBAL_HEADER = 294, 1366
PARTITION_COUNT, GLOBAL_BASE, NVRAM_BASE, NVRAM_FREE, DBASE_ANCHOR, SLOTS, SLOT_SIZE = 13, 16, 24, 48, 56, 132, 6
TID_LESSER, TID_GREATER, TID_NAME, TID_DATA, TID_CHECKSUM = 4, 8, 12, 20, 48
CFG_NAME = 80
EXAMPLES = REPOSITORY / "examples/config"

# Three partitions, the users in the second, and room at the very end that no record fills.
THREE_PARTITIONS = "\n".join(
    [
        "partitions 3",
        (EXAMPLES / "language.cfg").read_text(),
        "partition all",
        (EXAMPLES / "menus.cfg").read_text(),
        "partition 1",
        (EXAMPLES / "users.cfg").read_text(),
        "partition 2",
        "table ZZSPARE capacity=64",
        "field value u32",
        "record 7",
    ]
)


class Image:
    """A configuration's bytes as they lie from `BASE`, with its headers and tables within reach."""

    def __init__(self, data):
        self.data = bytearray(data)

    def word(self, offset, size=4):
        return int.from_bytes(self.data[offset : offset + size], "big")

    def put(self, offset, value, size=4):
        self.data[offset : offset + size] = value.to_bytes(size, "big")

    def slot(self, index):
        return SLOTS + index * SLOT_SIZE

    def partition(self, index):
        """The offset of a partition's header, and how its own links map to offsets."""
        place = self.word(self.slot(index)) - BASE
        origin = self.word(place + NVRAM_BASE)
        return place, lambda address: address - origin + place

    def table(self, index, name):
        """The offset of a partition's table of that name."""
        place, offset_of = self.partition(index)
        pending = [self.word(place + DBASE_ANCHOR)]
        while pending:
            tid = offset_of(pending.pop())
            if self.data[tid + TID_NAME : tid + TID_NAME + 8].rstrip(b"\0") == name:
                return tid
            pending += [link for link in (self.word(tid + TID_LESSER), self.word(tid + TID_GREATER)) if link]
        raise KeyError(name)

    def renew_tid(self, tid):
        self.put(tid + TID_CHECKSUM, sum(self.data[tid : tid + TID_CHECKSUM]) & 0xFFFF, 2)

    def renew_header(self, offset, size, built):
        if built:
            self.put(offset + size - 8, system_crc(self.data[offset : offset + size - 8]))
        self.put(offset + size - 4, system_crc(self.data[offset : offset + size - 4]))

    def seal(self, built):
        self.renew_header(0, GLOBAL_HEADER, built)


def users_data_at(address):
    def change(image, _):
        users = image.table(1, b"Q935USER")
        image.put(users + TID_DATA, address(image))
        image.renew_tid(users)

    return change


def root_of_users(image):
    place, offset_of = image.partition(1)
    return place, offset_of(image.word(place + DBASE_ANCHOR))


def root_names_a_parent(image, _):
    _, root = root_of_users(image)
    image.put(root, image.word(root + TID_LESSER) or image.word(root + TID_GREATER))
    image.renew_tid(root)


def anchored_at_a_child(image, built):
    place, root = root_of_users(image)
    image.put(place + DBASE_ANCHOR, image.word(root + TID_LESSER) or image.word(root + TID_GREATER))
    image.renew_header(place, SINGLE_HEADER, built)


def partition_without_tables(image, built):
    place, _ = image.partition(0)
    image.put(place + DBASE_ANCHOR, 0)
    image.renew_header(place, SINGLE_HEADER, built)


def too_little_heap(image, _):
    """The global tables reach on in zeros until the heap has four bytes less than the controller needs."""
    free = HEAP_END - LEAST_HEAP + 4
    image.data += bytes(free - BASE - len(image.data))
    image.put(NVRAM_FREE, free)


# Each changes one field, and then makes every CRC and checksum hold again, but the first.
DAMAGES = {
    "header CRC": lambda image, _: image.put(GLOBAL_HEADER - 4, image.word(GLOBAL_HEADER - 4) ^ 1),
    "partition count": lambda image, _: image.put(PARTITION_COUNT, 1, 1),
    # A panic marks the global header where this says that it lies.
    "global header elsewhere": lambda image, _: image.put(GLOBAL_BASE, 0x50010CAC),
    "too little heap": too_little_heap,
    # The starter would take it for the built-in default, and load device.shx again at every start.
    "the default's name": lambda image, _: image.put(CFG_NAME, int.from_bytes(b"DEFAULTED".ljust(16, b"\0"), "big"), 16),
    "data in the header": users_data_at(lambda image: BASE + 4),
    "data in another partition": users_data_at(lambda image: BASE + image.partition(2)[0] + SINGLE_HEADER),
    "data in the heap": users_data_at(lambda image: image.word(NVRAM_FREE) + 64),
    "root names a parent": root_names_a_parent,
    "root anchored at a child": anchored_at_a_child,
    # The applications create tables of their own below the roots: without one, the menus stop.
    "no global tables": lambda image, _: image.put(DBASE_ANCHOR, 0),
    "a partition without tables": partition_without_tables,
}
LOADERS = {
    "sc of records": lambda built, dump: through_sc("bad.shx", lambda *_: s_records(built, trimmed=True).encode()),
    "sc of a built binary": lambda built, dump: through_sc("bad.bin", lambda *_: built),
    "dl": lambda built, dump: through_dl(s_records(built, trimmed=True)),
    "sc of a dump": lambda built, dump: through_sc("bad.bin", lambda *_: dump),
    "rstrcfg": lambda built, dump: through_rstrcfg("bad.bin", lambda *_: dump),
}
REFUSALS = {
    "sc of records": "is not a valid configuration - not loaded",
    "sc of a built binary": "is not a valid configuration - not loaded",
    "dl": "Error processing download file",
    "sc of a dump": "is not a valid configuration - not loaded",
    "rstrcfg": "is not a valid configuration backup - Configuration Not Restored",
}
# Restoring a backup forgets the data of its tables that lie in the heap, which it lacks, as every start forgets
# what lies outside configuration memory. A built image's header is guarded by its static CRC, and loading renews the
# other; loading it also counts its partitions anew. So a wrong header CRC or count harms only a backup.
DUMP_LOADERS = ("sc of a dump", "rstrcfg")
DUMP_DAMAGES = ("header CRC", "partition count")
CASES = [
    (damage, loader)
    for damage in DAMAGES
    for loader in LOADERS
    if not (damage == "data in the heap" and loader in DUMP_LOADERS)
    and not (damage in DUMP_DAMAGES and loader not in DUMP_LOADERS)
]


def damaged(data, damage, built):
    image = Image(data)
    DAMAGES[damage](image, built)
    if damage != "header CRC":
        image.seal(built)
    return bytes(image.data)


def s_records(data, trimmed=False):
    """With `trimmed`, without the zeros at the end, which a loader takes as given."""
    if trimmed:
        data = data[: len(data.rstrip(b"\0"))]
    lines = []
    for offset in range(0, len(data), 32):
        chunk = data[offset : offset + 32]
        record = bytes([len(chunk) + 5]) + (BASE + offset).to_bytes(4, "big") + chunk
        lines.append(f"S3{(record + bytes([~sum(record) & 0xFF])).hex().upper()}")
    return "\n".join(lines + ["S9030000FC"]) + "\n"


def made(tmp_path, description, binary=False):
    (tmp_path / "three.cfg").write_text(description)
    output = tmp_path / ("three.bin" if binary else "three.shx")
    options = ["--binary"] if binary else []
    subprocess.run([BUILD / "tools/make-config", tmp_path / "three.cfg", "-o", output, *options], check=True)
    return output.read_bytes()


def loaded(board, tmp_path):
    """The console, with three partitions loaded, and the image that they were built as."""
    board.put("/user/three.shx", made(tmp_path, THREE_PARTITIONS))
    shell = board.shell()
    assert shell.command("sp").value == 0
    assert shell.command("sc /user/three.shx").value == 0
    assert shell.command("sp").value == 0
    return shell, made(tmp_path, THREE_PARTITIONS, binary=True)


def dump_of(board, shell):
    assert shell.command("dc /ram/device.bin").value == 0
    return board.path("/ram/device.bin").read_bytes()


@pytest.mark.parametrize(("damage", "loader"), CASES)
def test_every_loader_refuses_an_image_that_would_lose_the_configuration(board, tmp_path, damage, loader):
    shell, built = loaded(board, tmp_path)
    dump = dump_of(board, shell)
    before = configuration(board)
    refused = LOADERS[loader](damaged(built, damage, True), damaged(dump, damage, False))(board, shell)
    assert refused.value != 0 and REFUSALS[loader] in refused.output, refused.output
    assert configuration(board) == before
    assert shell.command("cs").value == 0
    assert "ERROR" not in shell.command("dir /v").output


@pytest.mark.parametrize("damage", [damage for damage in DAMAGES if damage not in DUMP_DAMAGES])
def test_the_starter_refuses_a_damaged_device_file(board, tmp_path, damage):
    built = made(tmp_path, THREE_PARTITIONS, binary=True)
    board.put("/user/device.shx", s_records(damaged(built, damage, True), trimmed=True).encode())
    console = board.applications()
    assert "cannot load /user/device.shx" in console.greeting and console.greeting.count("Booting") == 1
    assert not configuration(board).startswith(b"USED")


def in_slots_0_1_and_3(image):
    image.put(image.slot(3), image.word(image.slot(2)))
    image.put(image.slot(2), 0)


# Loading counts the filled slots and numbers their partitions in slot order, so each of these loads as the three
# partitions of the image as built.
LAYOUTS = {
    "slots 0, 1 and 3": in_slots_0_1_and_3,
    "a count of 5": lambda image: image.put(PARTITION_COUNT, 5, 1),
}
BUILT_LOADERS = ("sc of records", "sc of a built binary", "dl")


def laid_out(data, layout):
    image = Image(data)
    LAYOUTS[layout](image)
    image.seal(True)
    return bytes(image.data)


def as_loaded(board, layout=None):
    """What a load left in configuration memory, as if the partitions lay in the slots of the image as built. The
    layout changed the static CRC."""
    image = Image(configuration(board))
    if layout == "slots 0, 1 and 3":
        image.put(image.slot(2), image.word(image.slot(3)))
        image.put(image.slot(3), 0)
    image.put(GLOBAL_HEADER - 8, 0)
    return without_load_stamp(bytes(image.data))


def loaded_and_restored(board, shell, loader, data, layout=None):
    """What configuration memory holds after the load, and after each restore of its dump."""
    taken = LOADERS[loader](data, None)(board, shell)
    assert taken.value == 0 and "Found Multi-Partition KORVA configuration: 3 partitions" in taken.output, taken.output
    assert shell.command("cs").value == 0
    held = [as_loaded(board, layout)]
    dump = dump_of(board, shell)
    for restore in DUMP_LOADERS:
        restored = LOADERS[restore](None, dump)(board, shell)
        assert restored.value == 0, restored.output
        assert shell.command("cs").value == 0
        held.append(as_loaded(board, layout))
    return held


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("loader", BUILT_LOADERS)
def test_a_built_image_loads_the_partitions_of_its_filled_slots_and_its_dump_restores(board, tmp_path, layout, loader):
    shell, built = loaded(board, tmp_path)
    # Each table carries its partition's number, so the numbers are as they were.
    expected = loaded_and_restored(board, shell, loader, built)
    assert loaded_and_restored(board, shell, loader, laid_out(built, layout), layout) == expected


@pytest.mark.parametrize("layout", LAYOUTS)
def test_the_starter_loads_the_partitions_of_the_filled_slots(board, tmp_path, layout):
    board.put("/user/device.shx", s_records(laid_out(made(tmp_path, THREE_PARTITIONS, binary=True), layout)).encode())
    console = board.applications()
    assert console.greeting.count("Booting") == 2 and "WARNING" not in console.greeting, console.greeting
    assert "Found Multi-Partition KORVA configuration: 3 partitions" in console.greeting
    assert console.command("cs").value == 0


def without_trailing_zeros(text):
    """The same records, less those at the end that give only zeros."""
    lines = text.splitlines()
    end = lines.pop()
    kept = len(lines)
    while set(lines[kept - 1][12:-2]) == {"0"}:
        kept -= 1
    assert kept < len(lines), "the image ends with something other than zeros"
    return "\n".join(lines[:kept] + [end]) + "\n"


def without_load_stamp(image):
    """Loading sets the global header's time of the load, and so its CRC."""
    return image[:4] + image[12 : GLOBAL_HEADER - 4] + image[GLOBAL_HEADER:]


RECORD_LOADERS = {
    "sc": lambda text: through_sc("good.shx", lambda *_: text.encode()),
    "dl": through_dl,
}


@pytest.mark.parametrize("loader", RECORD_LOADERS)
def test_records_without_their_trailing_zeros_load_as_the_whole_file_does(board, tmp_path, loader):
    shell, built = loaded(board, tmp_path)
    images = []
    for text in (s_records(built), without_trailing_zeros(s_records(built))):
        taken = RECORD_LOADERS[loader](text)(board, shell)
        assert taken.value == 0, taken.output
        assert shell.command("cs").value == 0
        images.append(without_load_stamp(configuration(board)))
    assert images[0] == images[1]


def test_a_built_binary_loads_as_its_records_do(board, tmp_path):
    shell, built = loaded(board, tmp_path)
    expected = without_load_stamp(configuration(board))
    board.put("/user/three.bin", built)
    assert shell.command("sc /user/three.bin").value == 0
    assert without_load_stamp(configuration(board)) == expected
    assert shell.command("cs").value == 0


def test_the_starter_loads_records_without_their_trailing_zeros(board, tmp_path):
    text = without_trailing_zeros(made(tmp_path, THREE_PARTITIONS).decode())
    board.put("/user/device.shx", text.encode())
    console = board.applications()
    assert console.greeting.count("Booting") == 2 and "WARNING" not in console.greeting, console.greeting
    assert "Found Multi-Partition KORVA configuration: 3 partitions" in console.greeting
    assert console.command("cs").value == 0


def links_into_the_heap(dump):
    image = Image(dump)
    heap = image.word(NVRAM_FREE)
    links = []
    for index in range(3):
        place, offset_of = image.partition(index)
        pending = [image.word(place + DBASE_ANCHOR)]
        while pending:
            tid = offset_of(pending.pop())
            for link in (image.word(tid + TID_LESSER), image.word(tid + TID_GREATER)):
                (links if link >= heap else pending if link else []).append(link)
    return links


@pytest.mark.parametrize("command", ["sc", "rstrcfg"])
def test_a_dump_with_tables_made_at_run_time_is_taken_back(board, tmp_path, command):
    board.put("/user/device.shx", made(tmp_path, THREE_PARTITIONS))
    shell = board.applications()
    assert shell.command("sp").value == 0
    dump = dump_of(board, shell)
    assert links_into_the_heap(dump)
    board.put("/user/saved.bin", dump)
    taken = shell.command(f"{command} /user/saved.bin")
    assert taken.value == 0, taken.output
    assert shell.command("cs").value == 0
    assert "ERROR" not in shell.command("dir /v").output


@pytest.mark.parametrize("first", ["one partition", "several"])
def test_processes_stay_protected_when_a_load_changes_the_kind_of_configuration(board, tmp_path, first):
    one, several = SAMPLE_CONFIGURATION.read_bytes(), made(tmp_path, THREE_PARTITIONS)
    board.put("/user/device.shx", one if first == "one partition" else several)
    board.put("/user/other.shx", several if first == "one partition" else one)
    shell = board.applications()
    assert shell.command("sp").value == 0
    for name in ("other.shx", "device.shx"):
        taken = shell.command(f"sc /user/{name}")
        assert taken.value == 0, taken.output



def many_kept_points(padding):
    """The sample, with 8,000 analog inputs that WIN keeps in NVRAM, and a table of that many words behind it."""
    lines = (REPOSITORY / "examples/sample.cfg").read_text().splitlines()
    text = "\n".join((REPOSITORY / "examples" / line.split()[1]).read_text() if line.startswith("include") else line
                     for line in lines)
    for old, new in (("record 0 0\n", "record 0 0x10\n"), ("record 6 4 2 4 2 2 1 3", "record 6 4 2 8000 2 2 1 3")):
        assert old in text, old
        text = text.replace(old, new)
    return f"{text}\ntable ZZPAD capacity={padding}\nfield v u32\n"


def make_config(tmp_path, description, binary=False):
    (tmp_path / "points.cfg").write_text(description)
    output = tmp_path / ("points.bin" if binary else "points.shx")
    options = ["--binary"] if binary else []
    return subprocess.run([BUILD / "tools/make-config", tmp_path / "points.cfg", "-o", output, *options],
                          capture_output=True, text=True), output


def test_the_heap_leaves_room_for_what_the_tables_ask_the_applications_to_make(board, tmp_path):
    made, output = make_config(tmp_path, many_kept_points(1), binary=True)
    assert made.returncode == 0, made.stderr
    small = Image(output.read_bytes())
    # What was enough for a configuration that asks for nothing is too little for this one, whose points panic WIN.
    padding = 1 + (HEAP_END - LEAST_HEAP - small.word(NVRAM_FREE)) // 4
    refused, _ = make_config(tmp_path, many_kept_points(padding))
    assert refused.returncode != 0
    assert "does not fit into configuration memory with" in refused.stderr, refused.stderr
    needed = int(refused.stderr.split(" with ")[1].split()[0])
    assert needed > LEAST_HEAP + 8000 * 12

    shell = board.shell()
    before = configuration(board)
    small.data += bytes(HEAP_END - LEAST_HEAP - BASE - len(small.data))
    small.put(NVRAM_FREE, HEAP_END - LEAST_HEAP)
    small.renew_header(0, SINGLE_HEADER, True)
    board.put("/user/points.bin", bytes(small.data))
    taken = shell.command("sc /user/points.bin")
    assert taken.value != 0 and "is not a valid configuration - not loaded" in taken.output, taken.output
    assert configuration(board) == before

    # With just the heap that make-config asks for, the applications start and the configuration stays sound.
    padding = 1 + (HEAP_END - needed - Image(output.read_bytes()).word(NVRAM_FREE)) // 4
    taken, device = make_config(tmp_path, many_kept_points(padding))
    assert taken.returncode == 0, taken.stderr
    shell.power_off()
    board.put("/user/device.shx", device.read_bytes())
    console = board.applications()
    assert "cannot load" not in console.greeting
    assert console.command("cs").value == 0
    assert console.command("dc /ram/device.bin").value == 0
    assert "PANIC" not in console.command("el").output


def old_ports(table, padding):
    """The sample's language, users and points, with ports under one of the older names of the menus' port table."""
    includes = "".join(f'include "{EXAMPLES}/{name}.cfg"\n' for name in ("language", "users", "points"))
    return (f"{includes}table {table} size=296\nfield port u16\nfield enabled u16 default=1\n"
            "field soe u16 at=284 default=32767\nfield cos u16 default=32767\nfield task text[6] at=290\n"
            'record port=1 task="VLX0"\n'
            "table Q935MCFG\nfield soe i16\nfield cos i16\nfield log i16\nfield logins i16\nfield options u16\n"
            f"record 20 20 100 50 0x07\ntable ZZZZPAD capacity={padding}\nfield v u32\n")


def heap_asked(refusal):
    assert refusal.returncode != 0 and "does not fit into configuration memory with" in refusal.stderr, refusal.stderr
    return int(refusal.stderr.split(" with ")[1].split()[0])


def test_the_menus_port_table_asks_for_its_rings_under_each_of_its_names(board, tmp_path):
    # Whatever the port table is called, make-config asks the same heap for the rings of its first port.
    asked = {table: heap_asked(make_config(tmp_path, old_ports(table, 4154942))[0])
             for table in ("Q935_CFG", "CFG_Q935", "CFG_A935")}
    assert len(set(asked.values())) == 1, asked

    # With just that heap, the menus start, and so does the shell over them.
    small, output = make_config(tmp_path, old_ports("CFG_Q935", 1), binary=True)
    assert small.returncode == 0, small.stderr
    padding = 1 + (HEAP_END - asked["CFG_Q935"] - Image(output.read_bytes()).word(NVRAM_FREE)) // 4
    taken, device = make_config(tmp_path, old_ports("CFG_Q935", padding))
    assert taken.returncode == 0, taken.stderr
    board.put("/user/device.shx", device.read_bytes())
    console = board.applications()
    assert "cannot load" not in console.greeting
    assert console.command("cs").value == 0
    log = console.command("el").output
    assert "Suspend" not in log and "PANIC" not in log, log


def test_points_that_the_heap_cannot_hold_are_refused_before_they_stop_win(board, tmp_path):
    # make-config knows of the controller's RAM alone. The board's heap holds less, and some of it is in use when the
    # starter loads, more when the shell does: both refuse what WIN could not make there at every start.
    text = many_kept_points(1).replace("record 6 4 2 8000 2 2 1 3", "record 6 4 2 8000 2 2 1 6150000")
    built, output = make_config(tmp_path, text.replace("record 0 0x10\n", "record 0 0\n"))
    assert built.returncode == 0, built.stderr
    board.put("/user/device.shx", output.read_bytes())
    console = board.applications()
    assert "WARNING: cannot load /user/device.shx" in console.greeting, console.greeting
    refused = console.command("sc /user/device.shx")
    assert refused.value != 0 and "is not a valid configuration - not loaded" in refused.output, refused.output
    assert "PANIC" not in console.command("el").output
