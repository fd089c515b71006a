// The library's published identities and their texts: the client creates objects by these names
// and numbers, and the registration writes them.
#pragma once

#include "platform/com/Guid.h"

namespace orvane3 {

inline constexpr GUID LIBID_Orvane3Lib = {0xC7EB1635, 0xD413, 0x4380, {0xA6, 0xE2, 0x33, 0x63, 0x15, 0x1A, 0x96, 0xC1}};
inline constexpr CLSID CLSID_Terreno = {0x535A0510, 0x97AF, 0x4477, {0x83, 0xEA, 0x9D, 0xEE, 0x10, 0x0C, 0xF9, 0x1E}};
inline constexpr CLSID CLSID_LucesManager = {0x14A4AD82, 0xE828, 0x497D, {0x9F, 0xDC, 0x20, 0x50, 0xD0, 0x60, 0x61, 0x9A}};
inline constexpr IID IID_ITerreno = {0xE7F8E205, 0x1572, 0x4C63, {0x95, 0xD8, 0xDB, 0xF5, 0xA3, 0x72, 0x2A, 0xFC}};
inline constexpr IID IID_ILucesManager = {0x549A29F5, 0x39D5, 0x4ADA, {0xB1, 0x31, 0xFE, 0x2F, 0x0E, 0x41, 0x85, 0x82}};
inline constexpr GUID APPID_Orvane3 = {0x964641E2, 0x40CE, 0x43AA, {0x95, 0x9C, 0x47, 0x99, 0xD7, 0x9E, 0xC1, 0x41}};
inline constexpr GUID MODULEID_Matematicas = {0xC165782D, 0x3FBD, 0x47C9, {0xA0, 0x16, 0xA0, 0xB7, 0xB1, 0xB7, 0xDB, 0xCD}};
inline constexpr GUID MODULEID_Memoria = {0x65C3D659, 0x79AA, 0x49CF, {0xB6, 0x91, 0xC4, 0x75, 0xF6, 0x22, 0x52, 0xD9}};
inline constexpr GUID MODULEID_MStream = {0x04823448, 0xAB91, 0x4064, {0xB0, 0xBD, 0x4A, 0xCF, 0x72, 0x37, 0xAC, 0x5B}};

// The type library: version 1.0, locale 0x0409.
inline constexpr unsigned kTypeLibMajor = 1;
inline constexpr unsigned kTypeLibMinor = 0;
inline constexpr unsigned kTypeLibLocale = 0x0409;
inline constexpr const char* kTypeLibText = "Biblioteca de tipos Orvane3 1.0";
inline constexpr const char* kAppIdText = "Orvane3";

// One creatable class as the registration names it.
struct ClassIdentity {
  const CLSID* clsid;
  const char* name;           // "Terreno"
  const char* text;           // "Terreno Class"
  const char* progId;         // "Orvane3.Terreno.1"
  const char* independentId;  // "Orvane3.Terreno"
};

inline constexpr ClassIdentity kTerrenoIdentity = {&CLSID_Terreno, "Terreno", "Terreno Class",
                                                   "Orvane3.Terreno.1", "Orvane3.Terreno"};
inline constexpr ClassIdentity kLucesManagerIdentity = {
    &CLSID_LucesManager, "LucesManager", "LucesManager Class", "Orvane3.LucesManager.1",
    "Orvane3.LucesManager"};

}  // namespace orvane3
