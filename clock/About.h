#pragma once

#include <array>

// The texts of the settings dialog's About area, shared by every toolkit's dialog. Texts are
// UTF-8. The title, the author line and the contact line are the same in every language; a
// language changes the caption's prefix and the two credit lines.

struct TLanguage {
    const char* CaptionPrefix;  // ends with one blank; the application title follows it
    const char* Credit1;        // the authors' profession
    const char* Credit2;        // their field of work
};

// In the order of the flag buttons from left to right: English, Galician, Spanish, French,
// German, Italian, Portuguese. The first is the language every run starts in.
inline constexpr std::array<TLanguage, 7> kLanguages = {{
    {"About ", "Software engineers", "Clocks and computer graphics"},
    {"Acerca de ", "Enxeñeiros de software", "Reloxos e gráficos por computador"},
    {"Acerca de ", "Ingenieros de software", "Relojes y gráficos por ordenador"},
    {"Sur ", "Ingénieurs logiciel", "Horloges et infographie"},
    {"\u00DCber ", "Softwareingenieure", "Uhren und Computergrafik"},
    {"Circa ", "Ingegneri del software", "Orologi e computer grafica"},
    {"Sobre ", "Engenheiros de software", "Relógios e computação gráfica"},
}};

inline constexpr const char* kAuthorLine = "The Tumbra developers";
inline constexpr const char* kContactLine = "tumbra@example.org";
