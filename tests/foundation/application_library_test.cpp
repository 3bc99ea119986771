/*
 * Pins down the edges of the buffer pool, the bit helpers and the conversions with small byte
 * arrays whose exact contents are compared.
 */
#include "foundation/memory/buffer_pool.h"
#include "foundation/support/bit_map.h"
#include "foundation/support/conversions.h"
#include "tests/support/doubles/logger.h"

#include <gmock/gmock.h>

using namespace korva;
using ::testing::ElementsAre;

namespace {

TEST(BufferPool, HandsOutInAddressOrderAndTakesBackOnlyItsOwn)
{
    std::uint8_t memory[bufferPoolSize(16, 3)];
    std::uint8_t otherMemory[bufferPoolSize(16, 1)];
    buffer_pool* pool = J674_Create_Buffers(memory, 16, 3);
    buffer_pool* other = J674_Create_Buffers(otherMemory, 16, 1);

    EXPECT_EQ(J674_Remove_From_Freelist(pool, memory + 32), 0);
    EXPECT_EQ(J674_Remove_From_Freelist(pool, memory + 32), 1);
    // Buffers of 16 bytes start at 12 and lie 20 apart: 12, 32, 52. The middle one was taken out
    // above, so 52 follows 12.
    EXPECT_EQ(J674_Get_Buffer(pool), memory + 12);
    EXPECT_EQ(J674_Get_Buffer(pool), memory + 52);
    EXPECT_EQ(J674_Get_Buffer(pool), nullptr);

    J674_Free_Buffer(other, memory + 32);
    J674_Free_Buffer(pool, memory + 32);
    J674_Free_Buffer(pool, memory + 32);
    // The two lines come from the free into the wrong pool and from the second free of the same
    // buffer.
    EXPECT_EQ(test::takeLoggedLines().size(), 2U);
    EXPECT_EQ(J674_Num_Free_Buffers(pool), 1);
    EXPECT_EQ(J674_Num_Free_Buffers(other), 1);
}

TEST(BitMaps, FieldsAndMapsTouchOnlyTheirOwnBytes)
{
    std::uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Bits count from the lowest of byte 0. The low 12 bits of 0xF0A5 are stored, and the old 12
    // are returned.
    EXPECT_EQ(set_bit_field(bytes, 6, 0xF0A5, 12), 0xFFFU);
    EXPECT_THAT(bytes, ElementsAre(0x7F, 0x29, 0xFC, 0xFF, 0xFF));
    EXPECT_EQ(get_bit_field(bytes, 6, 32), 0xFFFFF0A5);

    // With 8, byte 1 is cleared too: its 0x29 is gone below, where bit 9 alone leaves 0x02.
    LIB_CLEAR_MAP(bytes, 8);
    EXPECT_EQ(bit_tas(bytes, 9), 0);
    EXPECT_EQ(bit_tas(bytes, 9), 1);
    EXPECT_THAT(bytes, ElementsAre(0x00, 0x02, 0xFC, 0xFF, 0xFF));
}

TEST(Conversions, HoldAtTheirLimits)
{
    std::uint8_t digits[3];
    itobcd(9'123'456, digits);
    EXPECT_THAT(digits, ElementsAre(0x12, 0x34, 0x56));
    EXPECT_EQ(IsInRange(10, 10, 0), 0);
    // The range's end wraps to 0, yet its last address still belongs to it.
    EXPECT_EQ(IsInRange(0xFFFFFFFF, 0xFFFFFFF0, 0x10), 1);
}

} // namespace
