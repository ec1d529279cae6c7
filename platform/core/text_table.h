// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvra {

// Compile-time text tables of fixed-width rows, shared by the simulator's and the installer's
// string tables. Each group is a block of rows with consecutive ids; each row holds one text per
// language.

constexpr bool startsTextCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
}

// One row of a fixed-width block. The width counts Windows-1252 bytes including the terminating
// zero, so a row holds at most Width - 1 characters and a longer text is cut there. The text
// itself is stored as UTF-8, where a Windows-1252 character takes up to three bytes.
template <std::size_t Width> struct TextField {
    static_assert(Width > 1);
    static constexpr std::size_t kMaxCharacters = Width - 1;

    char text[3 * kMaxCharacters + 1] = {};

    // Implicit so that the tables read as plain lists of literals.
    constexpr TextField(const char* source) {
        std::size_t characters = 0;
        for (std::size_t i = 0; source[i] != '\0'; ++i) {
            if (startsTextCharacter(source[i])) {
                if (characters == kMaxCharacters) {
                    break;
                }
                ++characters;
            }
            text[i] = source[i];
        }
    }
};

static_assert(std::string_view(TextField<4>("höher").text) == "höh");
static_assert(std::string_view(TextField<3>("ab").text) == "ab");
static_assert(std::string_view(TextField<3>("abc").text) == "ab");
static_assert(std::string_view(TextField<2>("°C").text) == "°");

// The text of id in a block whose rows carry consecutive ids from firstId; null outside it or
// for a language the block does not hold.
template <std::size_t Width, std::size_t Rows, std::size_t Languages>
const char* findTextRow(const TextField<Width> (&rows)[Rows][Languages], std::uint32_t firstId,
                        std::uint32_t id, std::size_t language) {
    if (id < firstId || id - firstId >= Rows || language >= Languages) {
        return nullptr;
    }
    return rows[id - firstId][language].text;
}

} // namespace kelvra
