// The application root: one component for the whole run, reached through
// CS_GameInstance::GameInstance. It holds the saved record, the current language, the text
// tables, the per-language fonts and materials, the consent popup and the build switches,
// and runs the start-up sequence that reads (or creates) the saved record and applies the skin.
#pragma once

#include "Script/UserData_Common.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mb::data { class DataTable; }
namespace mb::ui {
struct FontAsset;
struct TextMaterial;
}
class CS_AgreementPopup;

class CS_GameInstance : public mb::engine::Component {
public:
    // Build switches, set per build by the master scene's definition.
    bool isRealBuild = false;
    bool AdsOff = false;
    bool CheatMenuOn = false;
    bool isPloddexTestBuild = false;
    bool UI_OnOff = false;   // flipped at run time by the test-build panel

    static mb::engine::Ref<CS_GameInstance> GameInstance;

    const mb::data::DataTable* TextTable = nullptr;
    const mb::data::DataTable* Text_LocaleName = nullptr;
    std::string LocaleCode = "en";
    UserData_Common save_Common;
    mb::engine::Ref<CS_AgreementPopup> agreementPopup;
    std::vector<std::string> all_LocaleCode;
    std::vector<const mb::ui::FontAsset*> font_Bold, font_Medium;
    std::vector<const mb::ui::TextMaterial*> tmpMTL_Default, tmpMTL_Brown, tmpMTL_DarkRed, tmpMTL_Green;

    CS_GameInstance();

    /// Encodes the whole record and replaces the save file with it; a failure is only logged.
    /// Main thread, right after every change of a field.
    void Save_Common_F();
    /// Writes the record as Save_Common_F does, then quits.
    void SaveAndQuit();
    /// The record's encoding, or nullopt when encoding fails.
    static std::optional<std::vector<uint8_t>> ObjectToByte(const UserData_Common& record);
    /// The record decoded from bytes, or nullopt when they do not decode into a record.
    static std::optional<UserData_Common> ByteToObject(const std::vector<uint8_t>& bytes);
    /// Sets LocaleCode from the device's system language.
    void CheckLangCode();
    /// Asks the platform to quit (only SaveAndQuit calls it).
    void QuitApplication();

    /// Where the record lives: the data folder's "UserData_Common.json".
    std::filesystem::path SaveFilePath() const;
    /// Where the record is written while the real one cannot be read or kept aside: beside it,
    /// so that the real one stays untouched for a later start.
    std::filesystem::path StandInPath() const;
    /// The position of `code` in all_LocaleCode, or -1 when it is not one of the 19.
    int LocaleIndex(const std::string& code) const;

protected:
    void Awake() override;
    void Start() override;

private:
    // Where saves go this run: the record's file, the stand-in beside it, or nowhere when both
    // hold something that must not be written over.
    enum class SaveTarget { Record, StandIn, Nowhere };
    // What a record file turned out to be: read, free to write (missing or kept aside), or
    // holding something that must not be written over.
    enum class FileState { Loaded, Free, Blocked };

    mb::engine::Sequence CRT_Load();
    void ReadOrCreateSave();
    FileState LoadOrKeepAside(const std::filesystem::path& path, std::optional<UserData_Common>* record);
    std::optional<std::filesystem::path> SaveTargetPath() const;
    bool WriteRecord(std::string* error);

    SaveTarget saveTarget_ = SaveTarget::Record;
};

/// The 19 language codes, in the order that indexes the per-language fonts and materials.
const std::vector<std::string>& LocaleCodes();
/// The game's language code for a device locale ("en" for every language not listed).
std::string LocaleCodeFor(const std::string& language, const std::string& script, const std::string& region);
