#include "windows/TagEditorWindow.h"

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "base/Files.h"
#include "media/FormatTables.h"
#include "windows/DialogLook.h"
#include "media/TagFields.h"
#include "media/TagSave.h"
#include "player/MainUnitNames.h"
#include "player/Playlist.h"
#include "player/SavedTags.h"
#include "runtime/DesktopServices.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

#include <QByteArray>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include <array>
#include <cctype>

using media::TagFields;
using runtime::Unit;
using runtime::UnitKind;
using runtime::UnitWindow;

namespace {

const QString kEditorName = QStringLiteral("TagEditorWindow");
const QString kGenreBox = QStringLiteral("组合框1");
const QString kCoverBox = QStringLiteral("图片框1");
const QString kPathBox = QStringLiteral("文件名编辑框");
const QString kLyricsBox = QStringLiteral("歌词编辑框");
const QString kOpenFolderButton = QStringLiteral("按钮1");   // shows the file in its folder
const QString kSaveButton = QStringLiteral("按钮2");         // writes the tags
const QString kChooseCoverButton = QStringLiteral("按钮3");  // picks a cover picture
const QString kClearCoverButton = QStringLiteral("按钮4");   // removes the cover

// Window properties holding what the boxes cannot: the cover's bytes as
// they stand, and the fields read from the file that have no box.
const char* const kCoverProperty = "zarvoCoverBytes";

using Field = std::string TagFields::*;

// One labelled box of the window; the value box sits right of its label.
struct FieldBox {
    const char* label;
    const char* caption;
    const char* box;
    int x, y, w, h;
    Field field;      // nullptr: the file name box
    bool streamInfo;  // shown, never saved: read-only
};

constexpr int kLabelWidth = 52;

const FieldBox kFieldBoxes[] = {
    {"标签1", "歌曲名：", "歌名编辑框", 56, 8, 152, 24, &TagFields::Title, false},
    {"标签7", "歌手名：", "歌手编辑框", 56, 32, 152, 24, &TagFields::Artist, false},
    {"标签6", "专辑名：", "专辑编辑框", 56, 56, 152, 24, &TagFields::Album, false},
    {"标签5", "备  注：", "备注编辑框", 56, 80, 280, 24, &TagFields::Comment, false},
    {"标签4", "版  权：", "版权编辑框", 56, 104, 280, 24, &TagFields::Copyright, false},
    {"标签9", "歌  词：", "歌词编辑框", 56, 128, 280, 104, &TagFields::Lyrics, false},
    {"标签10", "网  址：", "网址编辑框", 56, 232, 280, 24, &TagFields::Url, false},
    {"标签11", "作曲家：", "作曲家编辑框", 56, 256, 144, 24, &TagFields::Composer, false},
    {"标签12", "版  本：", "版本编辑框", 256, 256, 80, 24, &TagFields::Version, false},
    {"标签14", "文件名：", "文件名编辑框", 56, 280, 280, 24, nullptr, false},
    {"标签3", "年  代：", "年代编辑框", 264, 8, 72, 24, &TagFields::Year, false},
    {"标签2", "音  轨：", "音轨编辑框", 264, 32, 72, 24, &TagFields::Track, false},
    {"标签8", "类  型：", "组合框1", 264, 56, 72, 24, &TagFields::Genre, false},
    {"标签13", "编  码：", "编码编辑框", 400, 8, 120, 24, &TagFields::Encoding, true},
    {"标签17", "时  间：", "时间编辑框", 400, 32, 120, 24, &TagFields::Duration, true},
    {"标签19", "采样率：", "采样率编辑框", 400, 56, 120, 24, &TagFields::SampleRate, true},
    {"标签18", "比特率：", "比特率编辑框", 400, 80, 120, 24, &TagFields::Bitrate, true},
    {"标签16", "声  道：", "声道编辑框", 400, 104, 120, 24, &TagFields::Channels, true},
};

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

QByteArray Bytes(const std::string& bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// A one-line box too narrow for its text (a long codec name, path or genre)
// shows the whole text when the pointer rests on it.
void ShowWholeTextWhereItIsCut(QLineEdit* line) {
    auto update = [line](const QString& text) {
        const QRect room = line->contentsRect().marginsRemoved(line->textMargins());
        // A few pixels go to the frame's inner padding and the cursor.
        const bool cut = line->fontMetrics().horizontalAdvance(text) > room.width() - 8;
        line->setToolTip(cut ? text : QString());
    };
    QObject::connect(line, &QLineEdit::textChanged, line, update);
    update(line->text());
}

void SetBoxText(UnitWindow& editor, const QString& box, const QString& value) {
    // A genre outside the list shows as text with no entry selected.
    if (auto* combo = editor.Get<QComboBox>(box)) combo->setCurrentIndex(-1);
    editor.SetCaption(box, value);
    // Long texts show from their start.
    QLineEdit* line = editor.Get<QLineEdit>(box);
    if (auto* combo = editor.Get<QComboBox>(box)) line = combo->lineEdit();
    if (line != nullptr) line->setCursorPosition(0);
}

// Sets the cover's bytes and shows them scaled into the box; bytes that are
// no picture Qt can decode are kept but show nothing.
void SetCover(UnitWindow& editor, const std::string& bytes) {
    editor.setProperty(kCoverProperty, Bytes(bytes));
    auto* box = editor.Get<runtime::PictureBox>(kCoverBox);
    if (box == nullptr) return;
    QImage image;
    if (!bytes.empty()) image.loadFromData(Bytes(bytes));
    if (image.isNull()) {
        box->SetPicture(QPixmap());
        return;
    }
    box->SetPicture(QPixmap::fromImage(image.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

std::string CoverBytes(const UnitWindow& editor) { return editor.property(kCoverProperty).toByteArray().toStdString(); }

// The window's values as they stood before the user edited them: as filled
// from the file, then as last saved. A field still showing that value is
// one the user left alone, whatever the file holds for it now.
QByteArray ShownProperty(size_t index) {
    return QByteArray("zarvoShown") + QByteArray::number(static_cast<int>(index));
}

const std::vector<Field>& RememberedFields() {
    static const std::vector<Field> fields = [] {
        std::vector<Field> all;
        for (const FieldBox& box : kFieldBoxes)
            if (box.field != nullptr) all.push_back(box.field);
        all.push_back(&TagFields::Picture);
        for (Field field : media::UnshownTagFields()) all.push_back(field);
        return all;
    }();
    return fields;
}

void RememberShownFields(UnitWindow& editor, const TagFields& shown) {
    const auto& fields = RememberedFields();
    for (size_t i = 0; i < fields.size(); ++i) editor.setProperty(ShownProperty(i), Bytes(shown.*fields[i]));
}

TagFields RememberedShownFields(const UnitWindow& editor) {
    TagFields record;
    const auto& fields = RememberedFields();
    for (size_t i = 0; i < fields.size(); ++i)
        record.*fields[i] = editor.property(ShownProperty(i)).toByteArray().toStdString();
    return record;
}

// Everything the window shows, as one record.
TagFields WindowFields(const UnitWindow& editor) {
    TagFields shown;
    for (const FieldBox& box : kFieldBoxes)
        if (box.field != nullptr) shown.*box.field = ToUtf8(editor.Caption(QString::fromUtf8(box.box)));
    shown.Picture = CoverBytes(editor);
    return shown;
}

std::vector<runtime::UnitSpec> FieldUnits() {
    std::vector<runtime::UnitSpec> units;
    for (const FieldBox& box : kFieldBoxes) {
        units.push_back(Unit(UnitKind::Label, QString::fromUtf8(box.label), box.x - kLabelWidth, box.y, kLabelWidth, 24,
                             QString::fromUtf8(box.caption))
                            .Class(QStringLiteral("caption")));
        const QString name = QString::fromUtf8(box.box);
        if (name == kGenreBox) {
            units.push_back(Unit(UnitKind::ComboBox, name, box.x, box.y, box.w, box.h));
            continue;
        }
        auto value = Unit(UnitKind::EditBox, name, box.x, box.y, box.w, box.h);
        if (name == kLyricsBox) value.Multiline();
        if (box.streamInfo) value.ReadOnly();
        units.push_back(value);
    }
    return units;
}

QString EditorStyle() {
    return MainWindowStyle() + QStringLiteral(R"(
QWidget#TagEditorWindow { background: #ffffff; }
QLabel[class="caption"] { color: #6f6879; }
QLabel#标签15 { color: #e8448f; }
QLineEdit { padding: 0 4px; margin: 1px 0; }
QPlainTextEdit { margin: 1px 0; background: #ffffff; border: 1px solid #e6dde8; border-radius: 6px;
                 selection-background-color: #ffb3d6; }
QPlainTextEdit:focus { border-color: #ff8fc4; }
QComboBox { padding: 0 2px 0 4px; margin: 1px 0; }
QComboBox::drop-down { width: 16px; }
QPushButton { padding: 0 2px; margin: 1px 2px; }
QPushButton#按钮4 { background: #ffe3f0; color: #e8448f; }
QPushButton#按钮4:hover { background: #ffd0e6; }
)");
}

}  // namespace

runtime::WindowSpec TagEditorWindowSpec() {
    runtime::WindowSpec spec;
    spec.name = kEditorName;
    spec.title = QStringLiteral("音乐文件信息");
    spec.width = 535;
    spec.height = 340;
    spec.left = 50;
    spec.top = 50;
    spec.background = QColor(0xff, 0xff, 0xff);
    spec.styleSheet = EditorStyle();
    spec.units = FieldUnits();
    spec.units.push_back(
        Unit(UnitKind::Label, QStringLiteral("标签15"), 344, 128, 176, 16, QStringLiteral("-----专  辑  图  片-----"))
            .Align(Qt::AlignCenter));
    spec.units.push_back(
        Unit(UnitKind::PictureBox, kCoverBox, 344, 144, 176, 104).Centred().Back(QColor(0xfd, 0xf3, 0xf8)));
    spec.units.push_back(
        Unit(UnitKind::Button, kChooseCoverButton, 344, 258, 96, 24, QStringLiteral("添加(改变)图片")));
    spec.units.push_back(Unit(UnitKind::Button, kClearCoverButton, 440, 258, 80, 24, QStringLiteral("清空图片")));
    spec.units.push_back(Unit(UnitKind::Button, kOpenFolderButton, 344, 280, 96, 24, QStringLiteral("打开目录")));
    spec.units.push_back(Unit(UnitKind::Button, kSaveButton, 440, 280, 80, 24, QStringLiteral("保存文件")));
    return spec;
}

void OnTagEditorCreated(UnitWindow& editor) {
    gTagEditor.genreNames.assign(media::kGenreNames.begin(), media::kGenreNames.end());
    if (auto* genres = editor.Get<QComboBox>(kGenreBox)) {
        // The genre is free text: a name outside the list stays as typed.
        genres->setEditable(true);
        genres->setInsertPolicy(QComboBox::NoInsert);
        genres->setMaxVisibleItems(16);
        // The list is wider than the box, so that the long names show whole.
        genres->view()->setMinimumWidth(180);
        for (size_t i = 0; i < gTagEditor.genreNames.size(); ++i)
            genres->addItem(Utf8(gTagEditor.genreNames[i]), static_cast<int>(i + 1));
        genres->setCurrentIndex(-1);
    }
    for (QLineEdit* line : editor.findChildren<QLineEdit*>()) ShowWholeTextWhereItIsCut(line);
}

void FillTagEditorWindow(UnitWindow& editor, const std::string& path) {
    for (const FieldBox& box : kFieldBoxes) SetBoxText(editor, QString::fromUtf8(box.box), QString());
    SetCover(editor, {});
    RememberShownFields(editor, TagFields{});
    SetBoxText(editor, kPathBox, runtime::PathToQString(path));

    TagFields record;
    if (gObjects.tagAudio == nullptr || !gObjects.tagAudio->ReadTagsByExtension(path, record)) return;
    for (const FieldBox& box : kFieldBoxes)
        if (box.field != nullptr) SetBoxText(editor, QString::fromUtf8(box.box), Utf8(record.*box.field));
    SetCover(editor, record.Picture);
    if (auto* genres = editor.Get<QComboBox>(kGenreBox)) {
        for (size_t i = 0; i < gTagEditor.genreNames.size(); ++i) {
            if (gTagEditor.genreNames[i] == record.Genre) {
                genres->setCurrentIndex(static_cast<int>(i));
                break;
            }
        }
    }
    // What the boxes show, which differs from what the file holds where a
    // box cannot hold a text whole (a one-line box keeps 32767 characters).
    TagFields shown = WindowFields(editor);
    for (Field field : media::UnshownTagFields()) shown.*field = record.*field;
    RememberShownFields(editor, shown);
}

void OnTagEditorChooseCover(UnitWindow& editor) {
    const std::vector<std::string> chosen =
        runtime::Desktop().OpenFiles(&editor, QStringLiteral("添加(改变)图片"), QStringLiteral("JPEG文件 (*.jpg)"));
    if (chosen.empty()) return;
    // A file that cannot be read gives an empty picture.
    SetCover(editor, base::ReadWholeFile(chosen.front()));
}

void OnTagEditorClearCover(UnitWindow& editor) { SetCover(editor, {}); }

void OnTagEditorSave(UnitWindow& editor) {
    const std::string path = runtime::PathFromQString(editor.Caption(kPathBox));
    if (path.empty() || gObjects.tagAudio == nullptr) return;
    const media::TagSaveType* type = media::FindTagSaveType(path);
    if (type == nullptr) return;
    // Fields the user left as they were shown keep every value they hold in
    // the file: the writers compare them with what their reader shows.
    const TagFields before = RememberedShownFields(editor);
    TagFields shown = WindowFields(editor);
    const bool ok = media::SaveShownFields(path, *type, before, shown);
    if (ok) {
        for (Field field : media::UnshownTagFields()) shown.*field = before.*field;
        RememberShownFields(editor, shown);
        player::ShowSavedTags(path);
    }
    runtime::Desktop().MessageBox(&editor, ok ? QStringLiteral("保存成功") : QStringLiteral("保存失败"), QString(),
                                  runtime::MessageButtons::Ok, runtime::MessageIcon::None);
}

void OnTagEditorOpenLocation(UnitWindow& editor) {
    const std::string path = runtime::PathFromQString(editor.Caption(kPathBox));
    if (!path.empty() && base::FileExists(path)) {
        runtime::Desktop().ShowInFileManager(path);
        return;
    }
    runtime::Desktop().MessageBox(&editor, QStringLiteral("打开文件位置失败！文件不存在或路径已经修改"),
                                  QStringLiteral("错误！"), runtime::MessageButtons::Ok, runtime::MessageIcon::Error);
}

UnitWindow* ShowTagEditor(const std::string& path) {
    auto* editor = new UnitWindow(TagEditorWindowSpec());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setFixedSize(editor->size());
    using runtime::EventArgs;
    using runtime::UnitEvent;
    editor->On(kEditorName, UnitEvent::Created, [editor](const EventArgs&) { OnTagEditorCreated(*editor); });
    editor->On(kChooseCoverButton, UnitEvent::Click, [editor](const EventArgs&) { OnTagEditorChooseCover(*editor); });
    editor->On(kClearCoverButton, UnitEvent::Click, [editor](const EventArgs&) { OnTagEditorClearCover(*editor); });
    editor->On(kSaveButton, UnitEvent::Click, [editor](const EventArgs&) { OnTagEditorSave(*editor); });
    editor->On(kOpenFolderButton, UnitEvent::Click, [editor](const EventArgs&) { OnTagEditorOpenLocation(*editor); });
    editor->Load();
    FillTagEditorWindow(*editor, path);
    return editor;
}

void OnMenuSongInfo() {
    // The row the play-list menu was opened on.
    const int entry = player::CommandEntry();
    if (entry != 0) ShowTagEditor(player::PlaylistEntryPath(entry));
}

void ConnectTagEditorHandlers(UnitWindow& main) {
    main.On(player::kSongInfoItem, runtime::UnitEvent::Click, [](const runtime::EventArgs&) { OnMenuSongInfo(); });
}
