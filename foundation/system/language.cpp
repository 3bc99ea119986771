#include "foundation/system/language.h"

#include "foundation/database/tables.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "foundation/upcalls.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace korva {

namespace {

constexpr int kMaxApplications = 50;
constexpr std::size_t kNameLength = 4;

using LocalText = char[80];

struct Application {
    char Apptblname[9];
    const char* const* Arrptr_English_Strs;
    const LocalText* wtxt;
    int wtxt_numrecs;
};

struct {
    std::array<Application, kMaxApplications> applications;
    int number_of_app = -1; ///< The last index given out.
    int lastappid = -1;
    const LanguageInfo* langinfo;
    bool langinfoRead;
} state;

bool localSelected()
{
    return state.langinfo && state.langinfo->english == 0;
}

void readLocalTexts(Application& application, bool quiet)
{
    if (!quiet && application.wtxt_numrecs != 0)
        velmoris_logger("W100: Overwriting wtxt_numrecs[appnum] !!! ");
    if (!quiet && application.wtxt)
        velmoris_logger("W101: Overwriting wtxt[appnum] !!! ");

    const auto texts = tableContents(application.Apptblname).bytes;
    application.wtxt = reinterpret_cast<const LocalText*>(texts.data());
    application.wtxt_numrecs = texts.size() / sizeof(LocalText);
    if (application.wtxt_numrecs > 0)
        return;
    application.wtxt_numrecs = -1;
    if (!quiet && (!state.langinfo || localSelected())) {
        velmoris_logger("W102a: No localized text available for the selected language.");
        velmoris_logger("W102b: VELMORIS screens for this application are in English.");
    }
}

const char* noText()
{
    velmoris_logger("W104: No localized text available for string in get_local_str().");
    return "ERROR";
}

} // namespace

int get_arrptr_english_id(const char* name, const char* const* english, int quiet)
{
    const std::string tableName = std::string(fieldText({name, kNameLength})) + "WTXT";
    const PreemptionOff exclusive;
    get_language_table(1);
    for (int index = 0; index <= state.number_of_app; ++index)
        if (tableName == state.applications[index].Apptblname)
            return index;
    if (state.number_of_app + 1 == kMaxApplications)
        return -1;

    const int index = ++state.number_of_app;
    Application& application = state.applications[index];
    setText(application.Apptblname, tableName);
    application.Arrptr_English_Strs = english;
    readLocalTexts(application, quiet != 0);
    return index;
}

const char* get_local_str(int number, int application)
{
    state.lastappid = application;
    if (number < 0 || application < 0 || application >= kMaxApplications)
        return noText();

    const Application& texts = state.applications[application];
    if (localSelected() && number < texts.wtxt_numrecs) {
        if (!texts.wtxt)
            velmoris_logger("W103: NULL local lang string ptr in get_local_str().");
        // A text that fills its record has no end, and would run on into whatever follows.
        else if (fieldText(texts.wtxt[number]).size() < sizeof(LocalText))
            return texts.wtxt[number];
    }
    if (!texts.Arrptr_English_Strs)
        return noText();
    if (!texts.Arrptr_English_Strs[number]) {
        // Callers print what they get.
        velmoris_logger("W105: NULL English string ptr in get_local_str().");
        return "ERROR";
    }
    return texts.Arrptr_English_Strs[number];
}

const LanguageInfo* get_language_table(int reload)
{
    if (reload || !state.langinfoRead) {
        const auto record = tableContents("LANGINFO").bytes;
        const bool whole = record.size() >= sizeof(LanguageInfo);
        state.langinfo = whole ? reinterpret_cast<const LanguageInfo*>(record.data()) : nullptr;
        state.langinfoRead = true;
    }
    return state.langinfo;
}

void get_local_language(int* local, const char** description)
{
    const LanguageInfo* info = get_language_table(0);
    *local = info ? static_cast<int>(localSelected()) : -1;
    *description = info ? info->description : nullptr;
}

void subst_decsep(char* text)
{
    if (localSelected())
        std::replace(text, text + std::strlen(text), '.', state.langinfo->decimalSeparator);
}

void reverse_subst_decsep(char* text)
{
    if (localSelected())
        std::replace(text, text + std::strlen(text), state.langinfo->decimalSeparator, '.');
}

} // namespace korva
