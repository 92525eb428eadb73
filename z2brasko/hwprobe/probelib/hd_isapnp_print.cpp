// The raw data of the ISA Plug-and-Play cards, printed at debug level 2:
// registers, resource items and the items decoded.
#include <cstdio>

#include "hd_isapnp.h"

namespace {
// Registers in rows of sixteen, each row after the first opened by its
// number under the first.
void printRegisters(const unsigned char* regs, unsigned first, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // The caller prints the first row's label, so only later rows get one here: with first
        // 0x30, byte 16 opens row 40.
        if (i && i % 16 == 0) printf("\n             %02x:", first + i);
        printf(" %02x", regs[i]);
    }
    printf("\n");
}

// Needs four bytes: 41 d0 0c 01 gives PNP0C01. The first two are passed without the marker bit
// that the probe's stored ids carry.
std::string idText(const unsigned char* b) {
    char digits[8];
    snprintf(digits, sizeof digits, "%04X", b[2] << 8 | b[3]);
    return hd_eisa_letters(static_cast<unsigned>(b[0]) << 8 | b[1]) + digits;
}

void printBytes(const hd_isapnp_item& it) {
    for (unsigned char b : it.data)
        printf(" %02x", b);
    printf("\n");
}

// Lists the set bits from the lowest up: IRQ bytes b8 1e form 0x1eb8 and print 3 4 5 7 9 10 11 12.
void printMask(const char* prefix, const char* what, unsigned mask, unsigned bits) {
    printf("%s  %s mask", prefix, what);
    for (unsigned i = 0; i < bits; ++i)
        if (mask & (1u << i)) printf(" %u", i);
    printf("\n");
}

// Prints one readable line per item, in card order. The size tests matter because a timeout can
// leave an item short; one that fails its test falls through to the plain byte dump at the end.
void printDecoded(const hd_isapnp_card& card) {
    printf("  ----\n");
    // Indents the items between a start DF and its end DF, which belong to one alternative set of
    // resources.
    const char* prefix = "";
    for (const hd_isapnp_item& it : card.items) {
        const std::vector<unsigned char>& b = it.data;
        size_t n = b.size();
        if (it.type == 1 && n >= 2) {
            // The version sits in two half bytes, so 0x10 prints as 1.0.
            printf("%s  pnp ver %u.%u, %u\n", prefix, b[0] >> 4u, b[0] & 0xfu, b[1]);
        } else if ((it.type == 2 || it.type == 3) && n >= 4) {
            printf("%s  %s %s\n", prefix, it.type == 2 ? "id" : "compat id",
                   idText(b.data()).c_str());
        } else if (it.type == 4 && n >= 2) {
            printMask(prefix, "irq", b[0] | b[1] << 8u, 16);
        } else if (it.type == 5 && n >= 1) {
            printMask(prefix, "dma", b[0], 8);
        } else if (it.type == 6) {
            printf("  start DF\n");
            prefix = "  ";
        } else if (it.type == 7) {
            printf("  end DF\n");
            prefix = "";
        } else if (it.type == 8 && n == 7) {
            printf("%s  i/o ports 0x%x-0x%x(0x%x), step 0x%x\n", prefix, b[1] | b[2] << 8u,
                   b[3] | b[4] << 8u, b[6], b[5]);
        } else if (it.type == 9 && n == 3) {
            // A fixed port descriptor counts ten address bits, the same mask that ioLength
            // applies.
            printf("%s  fixed i/o ports 0x%x(0x%x)\n", prefix, (b[0] | b[1] << 8u) & 0x3ffu, b[2]);
        } else if (it.type == 0xf) {
            printf("  end\n");
        } else if (it.type == 0x82) {
            // The name bytes carry no terminator, so the item's size limits the print.
            printf("%s  name \"%.*s\"\n", prefix, static_cast<int>(n),
                   reinterpret_cast<const char*>(b.data()));
        } else {
            printf("%s  type 0x%02x, len %2d:", prefix, it.type, static_cast<int>(n));
            printBytes(it);
        }
    }
}
} // namespace

// Shows each card twice, first as raw registers and items and then decoded, so that a doubtful
// decoding can be checked against its bytes.
void hd_isapnp_print(const hd_isapnp_list& list) {
    printf("----------  ISA PnP raw data ----------\n");
    printf("isapnp read port: 0x%x\n", list.read_port);
    for (size_t i = 0; i < list.cards.size(); ++i) {
        const hd_isapnp_card& card = list.cards[i];
        if (i) printf("\n");
        printf("card %d (csn %d, %d logical devices)\n", static_cast<int>(i), card.csn,
               card.log_devs);
        printf("  serial:");
        for (unsigned char b : card.serial)
            printf(" %02x", b);
        printf("\n  card_regs: 00:");
        printRegisters(card.card_regs, 0, 0x30);
        // Rows come from the ldev_regs table itself, so a card without logical devices prints
        // none.
        for (size_t k = 0; k < card.ldev_regs.size(); ++k) {
            printf("  log dev %d: 30:", static_cast<int>(k));
            printRegisters(card.ldev_regs[k].data(), 0x30, 0xd0);
        }
        for (const hd_isapnp_item& it : card.items) {
            printf("  type 0x%02x, len %2d:", it.type, static_cast<int>(it.data.size()));
            printBytes(it);
        }
        printDecoded(card);
    }
    printf("----------  ISA PnP raw data end ----------\n");
}
