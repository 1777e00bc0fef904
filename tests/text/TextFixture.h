// A headless canvas with the application root, the scene controller and (optionally) a game
// canvas wired as the master scene wires them, on a small text table whose cells show the rules
// under test: backslash-n, {0} slots, rows missing from some languages.
#pragma once

#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/CS_TextBinder.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/data/DataTable.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"
#include "scenes/Fonts.h"
#include "tests/ui/UiFixture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mb::texttest {

inline const char* kFixtureTable =
    "key\tcn\tda\tde\tel\ten\tes\tfi\tfr\tid\tit\tjp\tko\tnl\tpt\tru\tsa\tth\ttw\tvi\n"
    "Title\t标题\tTitel\tTitel\tΤίτλος\tTitle\tTítulo\tOtsikko\tTitre\tJudul\tTitolo\tタイトル\t제목\tTitel\tTítulo\tЗаголовок\tعنوان\tชื่อ\t標題\tTiêu đề\n"
    "Two\t\t\t\t\tline one\\nline two\t\t\t\t\t\t\t첫 줄\\n둘째 줄\t\t\t\t\t\t\t\n"
    "OK\t\t\t\t\tOK\t\t\t\t\t\t\t확인\t\t\t\t\t\t\t\n"
    "Retry\t\t\t\t\tRetry\t\t\t\t\t\t\t다시 시도\t\t\t\t\t\t\t\n"
    "NetworkError\t\t\t\t\tNo network\t\t\t\t\t\t\t네트워크 없음\t\t\t\t\t\t\t\n"
    "ScoreFail\t\t\t\t\tScore not sent\t\t\t\t\t\t\t점수 전송 실패\t\t\t\t\t\t\t\n"
    "WrongNickName\t\t\t\t\tType a name\t\t\t\t\t\t\t이름을 입력하세요\t\t\t\t\t\t\t\n";

/// The code points of a UTF-8 text, for asking a font about each one.
inline std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

/// Characters no font draws as such: spaces, breaks, joiners and bidi marks.
inline bool Invisible(uint32_t cp) { return cp == ' ' || cp == '\n' || (cp >= 0x200B && cp <= 0x200F) || cp == 0x00A0; }

class TextFixture : public ui::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        log::SetStderr(false);
        table_ = data::DataTable::Parse("TextTable", kFixtureTable);
        root_ = Hidden("CS_GameInstance")->AddComponent<CS_GameInstance>();
        CS_GameInstance::GameInstance = root_;
        root_->TextTable = &table_;
        FillLanguageFonts(*root_);
        sceneController_ = Hidden("CS_SceneController")->AddComponent<CS_SceneController>();
        CS_SceneController::SceneController = sceneController_;
        sceneController_->canvas_Master = canvasObject_;
    }
    void TearDown() override {
        UiFixture::TearDown();
        log::SetStderr(true);
    }

    /// An object that never starts (its components' callbacks do not run).
    engine::Object* Hidden(const std::string& name) {
        engine::Object* o = Make(name);
        o->SetActive(false);
        return o;
    }
    /// A text element under `parent` in "en"'s font, bound to `key`.
    CS_TextBinder* BoundText(const std::string& name, const std::string& key, bool bold = false,
                             const ui::TextMaterial* material = nullptr, engine::Object* parent = nullptr) {
        engine::Object* o = Box(name, {0, 0, 200, 60}, parent);
        auto* text = o->AddComponent<ui::Text>();
        text->font = &LanguageFont("en", bold);
        text->fontMaterial = material;
        auto* binder = o->AddComponent<CS_TextBinder>();
        binder->key = key;
        return binder;
    }
    static ui::Text& TextOf(CS_TextBinder* binder) { return *binder->gameObject()->GetComponent<ui::Text>(); }
    void UseRealTable() {
        std::ifstream in(std::string(MB_SOURCE_DIR) + "/assets/data/TextTable.tsv", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        table_ = data::DataTable::Parse("TextTable", all.str());
    }

    data::DataTable table_;
    CS_GameInstance* root_ = nullptr;
    CS_SceneController* sceneController_ = nullptr;
};

} // namespace mb::texttest
