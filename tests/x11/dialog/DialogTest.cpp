// The settings dialog in this process on a real X server: its controls against a real engine
// with a settings file in a temporary folder.

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "DialogTest.h"
#include "WindowProperties.h"
#include "forms/Layout.h"
#include "forms/qt/TumbraU3.h"
#include "platform/posix/KeyStore.h"
#include "platform/qt/QtTypes.h"
#include "platform/x11/HostWindow.h"
#include "platform/x11/X11.h"

namespace {

namespace fs = std::filesystem;

// A key store that cannot be read, so that the engine cannot be built.
class TBrokenKeyStore final : public IKeyStore {
  public:
    std::string ReadString(const std::string&, const std::string&) override {
        throw Exception("The key store cannot be read");
    }
    void WriteSwitch(const std::string&, const std::string&, bool) override {
        throw Exception("The key store cannot be written");
    }
};

struct TRecord {
    bool H24 = false;
    bool Seconds = false;
    TColor Back = 0x0F0F0F;
    TColor Frame = 0x1E1E1E;
    TColor FontColor = clWhite;
    std::string Name = kDefaultFontName;
    std::uint8_t Style = 0;
};

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The settings file's layout: flags, colours, font colour, name length and name, style.
std::vector<std::uint8_t> Encode(const TRecord& r) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(r.H24),
                                    static_cast<std::uint8_t>(r.Seconds)};
    Put32(bytes, r.Back);
    Put32(bytes, r.Frame);
    Put32(bytes, r.FontColor);
    Put32(bytes, static_cast<std::uint32_t>(r.Name.size()));
    bytes.insert(bytes.end(), r.Name.begin(), r.Name.end());
    Put32(bytes, r.Style);
    return bytes;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Lets the event loop run until the condition holds, for at most a generous time.
bool WaitUntil(const std::function<bool()>& condition, int limitMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

// Runs an action that opens modal windows; each new one other than the dialog under test is
// handed to onModal, which must close it.
void WithModal(const QWidget* except, const std::function<void(QWidget*)>& onModal,
               const std::function<void()>& action) {
    QTimer watch;
    std::set<QWidget*> seen;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != except && modal->isVisible() && !seen.count(modal)) {
            seen.insert(modal);
            onModal(modal);
        }
    });
    watch.start(20);
    action();
    watch.stop();
}

QColor WindowColor(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}

// The pixels of a widget as the X server shows them.
QImage OnScreen(const QWidget* w) {
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
        .toImage();
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tumbra-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        FDir = pattern;
        FPath = FDir / "Tumbra.ini";
        // The user's key store names the test's settings file.
        const fs::path config = FDir / "config";
        fs::create_directories(config / "tumbra");
        std::ofstream(config / "tumbra" / "registry.ini")
            << "[Control Panel/Desktop]\nTumbra.ini=" << FPath.string() << "\n";
        if (const char* saved = std::getenv("XDG_CONFIG_HOME")) {
            FSavedConfig = saved;
        }
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        TPlatform& platform = gApplication->Platform();
        FSavedKeys = platform.Keys;
        // Each dialog stands for a new process, whose first tick sets the surface up.
        platform.GLInitDone = false;
    }

    void TearDown() override {
        FForm.reset();
        // Closing the main window asks the application's loop to end. With no loop running
        // here the request stays pending and would end the next modal loop at once: a loop run
        // here takes it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        gApplication->Platform().Keys = FSavedKeys;
        if (FSavedConfig) {
            setenv("XDG_CONFIG_HOME", FSavedConfig->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }

    // Builds the dialog and shows it, and waits until the preview has drawn a frame.
    TForm3& Open() {
        FForm = std::make_unique<TForm3>(*gApplication);
        FForm->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        if (FForm->Clock() != nullptr) {
            EXPECT_TRUE(WaitUntil([this] { return FForm->GLPanel->Swaps() >= 2; }));
        }
        return *FForm;
    }

    // Waits for the next ticks of the dialog's own timer (a tick of a still clock draws nothing,
    // so frames cannot count them).
    void Ticks(int count) {
        int seen = 0;
        const QMetaObject::Connection counting =
            QObject::connect(FForm->Timer1, &QTimer::timeout, [&seen] { ++seen; });
        const bool done = WaitUntil([&] { return seen >= count; });
        QObject::disconnect(counting);
        ASSERT_TRUE(done);
    }

    // Clicks a colour swatch and answers its chooser: with a colour to accept, or with none to
    // cancel. Returns the colour the chooser opened on.
    QColor ChooseColor(QAbstractButton* swatch, std::optional<QColor> answer) {
        QColor openedOn;
        WithModal(
            FForm.get(),
            [&](QWidget* modal) {
                auto* chooser = qobject_cast<QColorDialog*>(modal);
                ASSERT_NE(chooser, nullptr);
                openedOn = chooser->currentColor();
                if (answer) {
                    chooser->setCurrentColor(*answer);
                    chooser->accept();
                } else {
                    chooser->reject();
                }
            },
            [&] { QTest::mouseClick(swatch, Qt::LeftButton); });
        return openedOn;
    }

    fs::path FDir;
    fs::path FPath;
    std::optional<std::string> FSavedConfig;
    IKeyStore* FSavedKeys = nullptr;
    std::unique_ptr<TForm3> FForm;
};

TEST_F(DialogTest, ControlsMirrorTheStoredSettings) {
    TRecord stored;
    stored.H24 = true;
    stored.Seconds = true;
    stored.Back = 0x403020;
    stored.Frame = 0x0000C0;
    stored.FontColor = 0x00FFFF;
    stored.Name = "Liberation Serif";
    stored.Style = fsBold | fsItalic;
    WriteBytes(FPath, Encode(stored));

    TForm3& form = Open();
    ASSERT_NE(form.Clock(), nullptr);
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_TRUE(form.CheckBox2->isChecked());
    EXPECT_EQ(form.Settings().FrameChoice(), stored.Frame);
    EXPECT_EQ(WindowColor(form.Panel6), QColor(0xC0, 0x00, 0x00));
    EXPECT_EQ(form.Settings().BackChoice(), stored.Back);
    EXPECT_EQ(WindowColor(form.Panel7), QColor(0x20, 0x30, 0x40));
    EXPECT_EQ(WindowColor(form.Panel5), QColor(0x20, 0x30, 0x40));
    EXPECT_EQ(form.Settings().FontChoice(), *form.Clock()->GetFont());
    // The sample: the digit font's face, style and colour at 12 points.
    const QFont sample = form.Panel5->font();
    EXPECT_EQ(sample.family(), "Liberation Serif");
    EXPECT_TRUE(sample.bold());
    EXPECT_TRUE(sample.italic());
    EXPECT_EQ(sample.pointSize(), 12);
    EXPECT_EQ(form.Panel5->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(form.Panel5->text(), "Tumbra");

    // Loading the boxes passed nothing different back to the engine.
    Ticks(3);
    EXPECT_TRUE(form.Clock()->Get24Hour());
    EXPECT_TRUE(form.Clock()->GetShowSeconds());
    EXPECT_EQ(form.Clock()->DrumCount(), 3);
}

TEST_F(DialogTest, EachControlReachesTheEngineAtOnce) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    TTumbra& clock = *form.Clock();

    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(clock.GetShowSeconds());
    EXPECT_EQ(clock.DrumCount(), 3);
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    EXPECT_EQ(clock.DrumCount(), 2);
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(clock.Get24Hour());

    // Frame colour: the swatch only.
    EXPECT_EQ(ChooseColor(form.SpeedButton9, QColor(255, 0, 0)), QColor(0x1E, 0x1E, 0x1E));
    EXPECT_EQ(clock.GetFrameColor(), 0x0000FFu);
    EXPECT_EQ(clock.Drum(0).Font(), clock.GetFont());
    EXPECT_EQ(WindowColor(form.Panel6), QColor(255, 0, 0));
    EXPECT_EQ(WindowColor(form.Panel7), QColor(0x0F, 0x0F, 0x0F));
    EXPECT_EQ(WindowColor(form.Panel5), QColor(0x0F, 0x0F, 0x0F));
    // Cancelled: nothing changes, and the next opening starts from the last accepted colour.
    EXPECT_EQ(ChooseColor(form.SpeedButton9, std::nullopt), QColor(255, 0, 0));
    EXPECT_EQ(ChooseColor(form.SpeedButton9, std::nullopt), QColor(255, 0, 0));
    EXPECT_EQ(clock.GetFrameColor(), 0x0000FFu);
    EXPECT_EQ(WindowColor(form.Panel6), QColor(255, 0, 0));

    // Background colour: its swatch and the sample.
    EXPECT_EQ(ChooseColor(form.SpeedButton10, QColor(0, 0, 255)), QColor(0x0F, 0x0F, 0x0F));
    EXPECT_EQ(clock.GetBackColor(), 0xFF0000u);
    EXPECT_EQ(WindowColor(form.Panel7), QColor(0, 0, 255));
    EXPECT_EQ(WindowColor(form.Panel5), QColor(0, 0, 255));
    EXPECT_EQ(WindowColor(form.Panel6), QColor(255, 0, 0));

    // The font chooser opens on the present font, its colour included.
    const TFont before = *clock.GetFont();
    QFont chosen("Liberation Serif");
    chosen.setPointSize(36);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    const auto chooseFont = [&](bool accept) {
        WithModal(
            &form,
            [&](QWidget* modal) {
                auto* chooser = dynamic_cast<TFontChooserDialog*>(modal);
                ASSERT_NE(chooser, nullptr);
                EXPECT_EQ(chooser->SelectedFont().family().toStdString(), clock.GetFont()->Name);
                EXPECT_EQ(chooser->SelectedColor(), ToQColor(clock.GetFont()->Color));
                chooser->SetSelectedFont(chosen);
                chooser->SetSelectedColor(QColor(0, 255, 0));
                accept ? chooser->accept() : chooser->reject();
            },
            [&] { QTest::mouseClick(form.SpeedButton1, Qt::LeftButton); });
    };
    chooseFont(false);
    EXPECT_EQ(*clock.GetFont(), before);
    // Accepted as it opened, the font stays as it was: a regular face does not come back
    // oblique or bold.
    WithModal(
        &form,
        [&](QWidget* modal) {
            auto* chooser = dynamic_cast<TFontChooserDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            EXPECT_FALSE(chooser->SelectedFont().italic());
            EXPECT_FALSE(chooser->SelectedFont().bold());
            chooser->accept();
        },
        [&] { QTest::mouseClick(form.SpeedButton1, Qt::LeftButton); });
    EXPECT_EQ(*clock.GetFont(), before);
    chooseFont(true);
    const TFont& font = *clock.GetFont();
    EXPECT_EQ(font.Name, "Liberation Serif");
    EXPECT_EQ(font.Style, fsBold | fsItalic | fsUnderline | fsStrikeOut);
    EXPECT_EQ(font.Color, 0x00FF00u);
    EXPECT_EQ(font.Size, 36);
    EXPECT_EQ(form.Settings().FontChoice(), font);
    const QFont sample = form.Panel5->font();
    EXPECT_EQ(sample.family(), "Liberation Serif");
    EXPECT_EQ(sample.pointSize(), 12);
    EXPECT_TRUE(sample.bold() && sample.italic() && sample.underline() && sample.strikeOut());
    EXPECT_EQ(form.Panel5->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST_F(DialogTest, TheFontChooserColourButtonOpensOnTheFontColour) {
    TRecord stored;
    stored.FontColor = 0x3366CC;
    WriteBytes(FPath, Encode(stored));
    TForm3& form = Open();
    QColor openedOn;
    WithModal(
        &form,
        [&](QWidget* modal) {
            if (auto* chooser = dynamic_cast<TFontChooserDialog*>(modal)) {
                // The colour chooser runs inside the font chooser, once this answer has
                // returned to the watch, which then answers the colour chooser below.
                QTimer::singleShot(0, chooser, [chooser] {
                    QTest::mouseClick(chooser->ColorButton(), Qt::LeftButton);
                    chooser->accept();
                });
            } else if (auto* colors = qobject_cast<QColorDialog*>(modal)) {
                openedOn = colors->currentColor();
                colors->setCurrentColor(QColor(1, 2, 3));
                colors->accept();
            }
        },
        [&] { QTest::mouseClick(form.SpeedButton1, Qt::LeftButton); });
    EXPECT_EQ(openedOn, QColor(0xCC, 0x66, 0x33));
    EXPECT_EQ(form.Clock()->GetFont()->Color, 0x030201u);
}

// The parts of the chooser's font pane a user reaches.
struct TPaneControls {
    QListView* Faces = nullptr;
    QListView* Styles = nullptr;
    QListView* Sizes = nullptr;
    QLineEdit* SizeField = nullptr;
    QCheckBox* Underline = nullptr;
    QLineEdit* Sample = nullptr;
};

TPaneControls ControlsOf(const TFontChooserDialog& chooser) {
    TPaneControls c;
    const auto lists = chooser.Pane()->findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    if (lists.size() >= 3) {
        c.Faces = lists[0];
        c.Styles = lists[1];
        c.Sizes = lists[2];
    }
    for (QLineEdit* edit : chooser.Pane()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (edit->validator() != nullptr) {
            c.SizeField = edit;
        }
    }
    for (QCheckBox* box : chooser.Pane()->findChildren<QCheckBox*>()) {
        if (box->text().remove('&') == "Underline") {
            c.Underline = box;
        }
    }
    c.Sample = chooser.Pane()->findChild<QLineEdit*>("qt_fontDialog_sampleEdit");
    return c;
}

// Picks a face in the pane's list with a click, as a user does.
void ClickFace(QListView* faces, const QString& family) {
    const QModelIndexList found = faces->model()->match(
        faces->model()->index(0, 0), Qt::DisplayRole, family, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << family.toStdString();
    faces->scrollTo(found[0]);
    QTest::mouseClick(faces->viewport(), Qt::LeftButton, {}, faces->visualRect(found[0]).center());
}

TEST_F(DialogTest, EnterAcceptsTheFontChooserWhereverTheFocusIs) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    const struct {
        const char* Case;
        QWidget* (*Control)(const TPaneControls&);
    } cases[] = {
        {"the face list", [](const TPaneControls& c) -> QWidget* { return c.Faces; }},
        {"the style list", [](const TPaneControls& c) -> QWidget* { return c.Styles; }},
        {"the size list", [](const TPaneControls& c) -> QWidget* { return c.Sizes; }},
        {"the size field", [](const TPaneControls& c) -> QWidget* { return c.SizeField; }},
        {"the underline box", [](const TPaneControls& c) -> QWidget* { return c.Underline; }},
    };
    const QString faces[] = {"Liberation Serif", "Liberation Sans"};
    int round = 0;
    for (const auto& c : cases) {
        const QString face = faces[round++ % 2];
        bool finished = false;
        int result = -1;
        WithModal(
            &form,
            [&](QWidget* modal) {
                auto* chooser = dynamic_cast<TFontChooserDialog*>(modal);
                ASSERT_NE(chooser, nullptr);
                const TPaneControls controls = ControlsOf(*chooser);
                QWidget* control = c.Control(controls);
                ASSERT_NE(control, nullptr) << c.Case;
                ClickFace(controls.Faces, face);
                control->setFocus();
                QTest::keyClick(control, Qt::Key_Return);
                finished = !chooser->isVisible();
                result = chooser->result();
                // A chooser that ignored Enter is left the way a user would leave it.
                if (!finished) {
                    EXPECT_TRUE(controls.Faces->isVisible()) << c.Case;
                    chooser->reject();
                }
            },
            [&] { QTest::mouseClick(form.SpeedButton1, Qt::LeftButton); });
        EXPECT_TRUE(finished) << c.Case;
        EXPECT_EQ(result, QDialog::Accepted) << c.Case;
        EXPECT_EQ(form.Clock()->GetFont()->Name, face.toStdString()) << c.Case;
    }
}

TEST_F(DialogTest, ANewFaceKeepsTheChosenWeightAndSlant) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    const struct {
        const char* From;
        std::uint8_t Style;
        const char* To;
    } cases[] = {
        // DejaVu calls its regular style "Book" and its slanted ones "Oblique"; Liberation
        // says "Regular" and "Italic".
        {"DejaVu Sans", 0, "Liberation Serif"},
        {"DejaVu Sans", fsBold | fsItalic, "Liberation Sans"},
        {"Liberation Serif", fsBold, "DejaVu Serif"},
        {"Liberation Sans", fsItalic, "DejaVu Sans"},
        {"Liberation Sans", 0, "DejaVu Serif"},
    };
    for (const auto& c : cases) {
        TFont font;
        font.Name = c.From;
        font.Style = c.Style;
        font.Size = 20;
        TFontChooserDialog chooser(font, &form);
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
        ClickFace(ControlsOf(chooser).Faces, c.To);
        const bool bold = (c.Style & fsBold) != 0;
        const bool italic = (c.Style & fsItalic) != 0;
        const auto kept = [&] {
            const QFont now = chooser.SelectedFont();
            return now.family() == c.To && (now.weight() >= QFont::DemiBold) == bold &&
                   now.italic() == italic;
        };
        EXPECT_TRUE(WaitUntil(kept, 3000))
            << c.From << " to " << c.To << ": " << chooser.SelectedFont().toString().toStdString();
        EXPECT_EQ(chooser.SelectedFont().pointSize(), 20) << c.To;
        chooser.reject();
    }

    // Accepted right after the face changed, before the event loop runs again: the font it
    // gives keeps them too.
    TFont font;
    font.Name = kDefaultFontName;
    TFontChooserDialog chooser(font, &form);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    QListView* faces = ControlsOf(chooser).Faces;
    const QModelIndexList serif = faces->model()->match(
        faces->model()->index(0, 0), Qt::DisplayRole, "Liberation Serif", 1, Qt::MatchExactly);
    ASSERT_EQ(serif.size(), 1);
    faces->setCurrentIndex(serif[0]);
    chooser.accept();
    EXPECT_EQ(chooser.SelectedFont().family(), "Liberation Serif");
    EXPECT_FALSE(chooser.SelectedFont().italic());
    EXPECT_LT(chooser.SelectedFont().weight(), QFont::DemiBold);
}

// The number of pixels of an image near a colour.
int PixelsNear(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                                 std::abs(c.blue() - color.blue()) <
                             60
                         ? 1
                         : 0;
        }
    }
    return count;
}

TEST_F(DialogTest, TheFontChoosersSampleShowsTheChosenColour) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    TFont font;
    font.Size = 24;
    font.Color = 0x0000E0;  // red
    TFontChooserDialog chooser(font, &form);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    QLineEdit* sample = ControlsOf(chooser).Sample;
    ASSERT_NE(sample, nullptr);
    EXPECT_GT(PixelsNear(sample->grab().toImage(), QColor(0xE0, 0, 0)), 20);
    chooser.SetSelectedColor(QColor(0, 0xC0, 0));
    EXPECT_GT(PixelsNear(sample->grab().toImage(), QColor(0, 0xC0, 0)), 20);
    EXPECT_EQ(PixelsNear(sample->grab().toImage(), QColor(0xE0, 0, 0)), 0);
}

TEST_F(DialogTest, CancelAfterChangesLeavesTheFileAsItWas) {
    TRecord stored;
    stored.Frame = 0x123456;
    WriteBytes(FPath, Encode(stored));
    const auto original = ReadBytes(FPath);
    TForm3& form = Open();
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    ChooseColor(form.SpeedButton9, QColor(9, 9, 9));
    ChooseColor(form.SpeedButton10, QColor(7, 7, 7));
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadBytes(FPath), original);
}

TEST_F(DialogTest, OkWritesWhatTheEngineHolds) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    // A change set back by hand is written as it now stands.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    ChooseColor(form.SpeedButton9, QColor(0x11, 0x22, 0x33));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(form.Closed());

    TRecord expected;
    expected.Seconds = true;
    expected.Frame = 0x332211;
    EXPECT_EQ(ReadBytes(FPath), Encode(expected));
}

TEST_F(DialogTest, AFailedSaveKeepsTheDialogOpenWithTheUsersChoices) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    // The path was resolved when the engine was built; a save never creates the file.
    fs::remove(FPath);

    QString shown;
    WithModal(
        &form,
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shown = box->windowTitle() + "|" + box->text();
            box->accept();
        },
        [&] { QTest::mouseClick(form.BitBtn1, Qt::LeftButton); });
    EXPECT_TRUE(shown.startsWith("Tumbra XE|")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromStdString(FPath.string()))) << shown.toStdString();
    EXPECT_FALSE(form.Closed());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.CheckBox2->isChecked());
    EXPECT_TRUE(form.Clock()->GetShowSeconds());
    EXPECT_FALSE(fs::exists(FPath));
    const int swaps = form.GLPanel->Swaps();
    EXPECT_TRUE(WaitUntil([&] { return form.GLPanel->Swaps() > swaps; }));

    // With the file back, "OK" saves and closes.
    WriteBytes(FPath, Encode(TRecord{}));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(form.Closed());
    TRecord expected;
    expected.Seconds = true;
    EXPECT_EQ(ReadBytes(FPath), Encode(expected));
}

// The program's switches: the boxes show the key store's values when the dialog opens; OK
// stores what the user changed beside the settings, in the store's own group, and keeps the
// store's other lines; Cancel and Escape store nothing. The preview stays as it is.
TEST_F(DialogTest, TheSwitchesShowTheStoreAndOkStoresThem) {
    const fs::path store = FDir / "config/tumbra/registry.ini";
    const std::string named = "[Control Panel/Desktop]\nTumbra.ini=" + FPath.string() + "\n";
    const auto storeText = [&] {
        const auto bytes = ReadBytes(store);
        return std::string(bytes.begin(), bytes.end());
    };
    WriteBytes(FPath, Encode(TRecord{}));
    const auto settings = ReadBytes(FPath);
    const struct {
        const char* What;
        std::string Switches;  // the store's switches' group
        bool Shown[2];
        std::function<void(TForm3&)> Close;
        std::string After;  // the switches' group afterwards
    } kCases[] = {
        {"none stored, both ticked, OK",
         "",
         {false, false},
         [](TForm3& form) {
             QTest::mouseClick(form.CheckBox3, Qt::LeftButton);
             QTest::mouseClick(form.CheckBox4, Qt::LeftButton);
             QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
         },
         "[Software/Tumbra]\nMonitors=1\nScreenCare=1\n"},
        {"both stored, one unticked, OK",
         "[Software/Tumbra]\nMonitors=1\nScreenCare=1\n",
         {true, true},
         [](TForm3& form) {
             QTest::mouseClick(form.CheckBox4, Qt::LeftButton);
             QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
         },
         "[Software/Tumbra]\nMonitors=1\nScreenCare=0\n"},
        {"ticked, Cancel",
         "[Software/Tumbra]\nScreenCare=1\n",
         {false, true},
         [](TForm3& form) {
             QTest::mouseClick(form.CheckBox3, Qt::LeftButton);
             QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
         },
         "[Software/Tumbra]\nScreenCare=1\n"},
        {"ticked, Escape",
         "",
         {false, false},
         [](TForm3& form) {
             QTest::mouseClick(form.CheckBox3, Qt::LeftButton);
             QTest::keyClick(form.CheckBox3, Qt::Key_Escape);
         },
         ""},
    };
    for (const auto& c : kCases) {
        std::ofstream(store, std::ios::trunc) << named + c.Switches;
        FForm.reset();
        gApplication->Platform().GLInitDone = false;
        TForm3& form = Open();
        EXPECT_EQ(form.CheckBox3->isChecked(), c.Shown[0]) << c.What;
        EXPECT_EQ(form.CheckBox4->isChecked(), c.Shown[1]) << c.What;
        const int drums = form.Clock()->DrumCount();
        c.Close(form);
        EXPECT_TRUE(form.Closed()) << c.What;
        EXPECT_EQ(form.Clock()->DrumCount(), drums) << c.What;
        EXPECT_EQ(storeText(), named + c.After) << c.What;
        EXPECT_EQ(ReadBytes(FPath), settings) << c.What;
    }
}

// A store that cannot be written: OK says why, the dialog stays with the user's choice, and the
// store keeps every byte.
TEST_F(DialogTest, ASwitchThatCannotBeStoredKeepsTheDialogOpen) {
    const fs::path store = FDir / "config/tumbra/registry.ini";
    WriteBytes(FPath, Encode(TRecord{}));
    const auto before = ReadBytes(store);
    TForm3& form = Open();
    QTest::mouseClick(form.CheckBox3, Qt::LeftButton);
    fs::permissions(store, fs::perms::owner_read);
    QString shown;
    WithModal(
        &form,
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shown = box->text();
            box->accept();
        },
        [&] { QTest::mouseClick(form.BitBtn1, Qt::LeftButton); });
    EXPECT_TRUE(shown.contains(QString::fromStdString(store.string()))) << shown.toStdString();
    EXPECT_FALSE(form.Closed());
    EXPECT_TRUE(form.CheckBox3->isChecked());
    EXPECT_EQ(ReadBytes(store), before);
    fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(TXdgKeyStore().LoadSwitch(kSwitchGroup, kMonitorsSwitch));
}

TEST_F(DialogTest, EnterActsAsOk) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    form.CheckBox2->setFocus();
    QTest::keyClick(form.CheckBox2, Qt::Key_Return);
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(ReadBytes(FPath).at(1), 1);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxActAsCancel) {
    WriteBytes(FPath, Encode(TRecord{}));
    const auto original = ReadBytes(FPath);
    TForm3& form = Open();
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    QTest::keyClick(form.CheckBox2, Qt::Key_Escape);
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(ReadBytes(FPath), original);

    FForm.reset();
    gApplication->Platform().GLInitDone = false;
    TForm3& again = Open();
    QTest::mouseClick(again.CheckBox2, Qt::LeftButton);
    again.close();
    EXPECT_TRUE(again.Closed());
    EXPECT_EQ(ReadBytes(FPath), original);
}

TEST_F(DialogTest, TheKeyboardReachesEveryControlFromOk) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    std::vector<QWidget*> order;
    QWidget* w = form.BitBtn1;
    do {
        order.push_back(w);
        w = w->nextInFocusChain();
        while (w != form.BitBtn1 && !(w->focusPolicy() & Qt::TabFocus)) {
            w = w->nextInFocusChain();
        }
    } while (w != form.BitBtn1 && order.size() < 30);
    // OK, Cancel and the check boxes first, then the font button, the swatches and the flags,
    // and last the program's switches.
    const std::vector<QWidget*> expected = {
        form.BitBtn1,      form.BitBtn2,      form.CheckBox1,     form.CheckBox2,
        form.SpeedButton1, form.SpeedButton9, form.SpeedButton10, form.SpeedButton2,
        form.SpeedButton3, form.SpeedButton4, form.SpeedButton5,  form.SpeedButton6,
        form.SpeedButton7, form.SpeedButton8, form.CheckBox3,     form.CheckBox4};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(form.BitBtn1->isDefault());

    // The chain starts on OK: the keyboard is there when the dialog opens, and Tab walks on
    // from it, round to OK again.
    form.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }));
    EXPECT_EQ(QApplication::focusWidget(), form.BitBtn1);
    std::vector<QWidget*> walked;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> next(expected.begin() + 1, expected.end());
    next.push_back(form.BitBtn1);
    EXPECT_EQ(walked, next);
}

TEST_F(DialogTest, SpaceOpensAChooserOrPressesAFlagAndTheFocusShows) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    form.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }));

    // Space on the frame swatch opens its chooser.
    form.SpeedButton9->setFocus(Qt::TabFocusReason);
    bool opened = false;
    WithModal(
        &form,
        [&](QWidget* modal) {
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            opened = true;
            chooser->setCurrentColor(QColor(0, 0, 255));
            chooser->accept();
        },
        [&] { QTest::keyClick(form.SpeedButton9, Qt::Key_Space); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(form.Clock()->GetFrameColor(), 0xFF0000u);
    // Without a window manager the closed chooser can leave no window active, and a widget of an
    // inactive window never has the focus: give the keyboard back to the dialog, as a user's click
    // would.
    form.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }));

    // Space on a flag presses it: the next tick shows its language.
    const QImage unfocused = form.SpeedButton5->grab().toImage();
    form.SpeedButton5->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return form.SpeedButton5->hasFocus(); }));
    // The flag with the keyboard looks different from the same flag without it.
    EXPECT_NE(form.SpeedButton5->grab().toImage(), unfocused);
    QTest::keyClick(form.SpeedButton5, Qt::Key_Space);
    EXPECT_TRUE(form.SpeedButton5->isChecked());
    EXPECT_FALSE(form.SpeedButton2->isChecked());
    EXPECT_TRUE(WaitUntil([&] { return form.windowTitle() == "Sur Tumbra XE"; }));

    // So do the font button and the swatches.
    for (QWidget* control : std::initializer_list<QWidget*>{form.SpeedButton1, form.SpeedButton9,
                                                            form.SpeedButton10}) {
        form.BitBtn1->setFocus(Qt::TabFocusReason);
        const QImage before = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitUntil([&] { return control->hasFocus(); }));
        EXPECT_NE(control->grab().toImage(), before) << control->objectName().toStdString();
    }
}

TEST_F(DialogTest, LanguageButtonsChangeCaptionAndCreditsOnTheNextTick) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    EXPECT_TRUE(WaitUntil([&] { return form.windowTitle() == "About Tumbra XE"; }));
    EXPECT_TRUE(form.SpeedButton2->isChecked());
    EXPECT_EQ(form.LinkLabel1->text(), "Tumbra XE");
    EXPECT_EQ(form.LinkLabel2->text(), "The Tumbra developers");
    EXPECT_EQ(form.LinkLabel3->text(), "Software engineers");
    EXPECT_EQ(form.LinkLabel4->text(), "Clocks and computer graphics");
    EXPECT_EQ(form.LinkLabel5->text(), "tumbra@example.org");

    // German: the caption starts with a capital U with diaeresis.
    form.Timer1->stop();
    QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(form.windowTitle(), "About Tumbra XE");
    form.Timer1Timer();
    EXPECT_EQ(form.windowTitle(), QString(QChar(0x00DC)) + "ber Tumbra XE");
    EXPECT_EQ(form.LinkLabel3->text(), "Softwareingenieure");
    const int german = form.LinkLabel3->width();
    EXPECT_EQ(form.LinkLabel3->x(), TForm3::CenteredLeft(337, german));

    // Galician and Spanish share the caption and differ in their credits.
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    form.Timer1Timer();
    const QString galicianCaption = form.windowTitle();
    const QString galician = form.LinkLabel3->text() + form.LinkLabel4->text();
    QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
    form.Timer1Timer();
    EXPECT_EQ(form.windowTitle(), "Acerca de Tumbra XE");
    EXPECT_EQ(galicianCaption, form.windowTitle());
    EXPECT_NE(form.LinkLabel3->text() + form.LinkLabel4->text(), galician);
    // A label whose text grew is centred again at once.
    EXPECT_NE(form.LinkLabel3->width(), german);
    EXPECT_EQ(form.LinkLabel3->x(), TForm3::CenteredLeft(337, form.LinkLabel3->width()));

    // Pressing the button that is down changes nothing: exactly one stays down.
    QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
    EXPECT_TRUE(form.SpeedButton4->isChecked());
    int down = 0;
    for (auto* b : {form.SpeedButton2, form.SpeedButton3, form.SpeedButton4, form.SpeedButton5,
                    form.SpeedButton6, form.SpeedButton7, form.SpeedButton8}) {
        down += b->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(down, 1);

    // Every language has its own two credit lines and a caption ending in the title.
    std::set<QString> credits;
    for (auto* b : {form.SpeedButton2, form.SpeedButton3, form.SpeedButton4, form.SpeedButton5,
                    form.SpeedButton6, form.SpeedButton7, form.SpeedButton8}) {
        QTest::mouseClick(b, Qt::LeftButton);
        form.Timer1Timer();
        EXPECT_TRUE(form.windowTitle().endsWith(" Tumbra XE"));
        credits.insert(form.LinkLabel3->text());
        credits.insert(form.LinkLabel4->text());
    }
    EXPECT_EQ(credits.size(), 14u);
}

// Counts the events that show a label or caption being set again.
class TChangeCounter final : public QObject {
  public:
    int Changes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        const auto t = event->type();
        if (t == QEvent::Resize || t == QEvent::Move || t == QEvent::WindowTitleChange) {
            ++Changes;
        }
        return false;
    }
};

TEST_F(DialogTest, SteadyTicksResizeAndMoveNothing) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    EXPECT_TRUE(WaitUntil([&] { return form.windowTitle() == "About Tumbra XE"; }));
    TChangeCounter counter;
    form.installEventFilter(&counter);
    for (QLabel* label :
         {form.LinkLabel1, form.LinkLabel2, form.LinkLabel3, form.LinkLabel4, form.LinkLabel5}) {
        label->installEventFilter(&counter);
    }
    Ticks(5);
    EXPECT_EQ(counter.Changes, 0);
}

// Counts the paints of the preview, and notes how many frames it had been handed at the last.
class TPaintCounter final : public QObject {
  public:
    explicit TPaintCounter(const TGLWidgetPanel& panel) : FPanel(panel) {}
    int Paints = 0;
    int SwapsAtLastPaint = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Paints;
            SwapsAtLastPaint = FPanel.Swaps();
        }
        return false;
    }

  private:
    const TGLWidgetPanel& FPanel;
};

// A clock that stands at one time of day.
class THeldClock final : public IClock {
  public:
    TTimeOfDay Now() override { return {10, 37, 20}; }
};

TEST_F(DialogTest, AStillPreviewIsNeitherDrawnNorRepaintedOnItsTicks) {
    WriteBytes(FPath, Encode(TRecord{}));
    THeldClock held;
    TPlatform& platform = gApplication->Platform();
    IClock* const own = platform.Clock;
    platform.Clock = &held;
    TForm3& form = Open();
    TPaintCounter counter(*form.GLPanel);
    form.GLPanel->installEventFilter(&counter);
    // The drums turn to the time, the face painted at the end of the turn is drawn, and the
    // repaint that the last frame asked for has come.
    EXPECT_TRUE(WaitUntil([&] {
        for (int d = 0; d < form.Clock()->DrumCount(); ++d) {
            const TDrumlet& drum = form.Clock()->Drum(d);
            if (drum.Spinning() || drum.Repainted()) {
                return false;
            }
        }
        return counter.SwapsAtLastPaint == form.GLPanel->Swaps();
    }));
    counter.Paints = 0;
    const int swaps = form.GLPanel->Swaps();
    Ticks(10);
    EXPECT_EQ(form.GLPanel->Swaps(), swaps);
    EXPECT_EQ(counter.Paints, 0);

    // A change is drawn once and shown.
    form.Clock()->SetFrameColor(0x0000FF);
    Ticks(3);
    EXPECT_EQ(form.GLPanel->Swaps(), swaps + 1);
    EXPECT_GE(counter.Paints, 1);
    form.GLPanel->removeEventFilter(&counter);
    platform.Clock = own;
}

TEST(DialogCentering, LeftEdgeIsTruncatedTowardZero) {
    const struct {
        int Panel, Label, Left;
    } cases[] = {
        {337, 100, 118}, {337, 337, 0},  {337, 338, 0},
        {337, 340, -1},  {337, 341, -2}, {337, 0, 168},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TForm3::CenteredLeft(c.Panel, c.Label), c.Left) << c.Label;
    }
}

TEST_F(DialogTest, ALabelWiderThanThePanelGetsANegativeLeftEdge) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    form.Timer1->stop();
    form.SetCenteredText(form.LinkLabel3, "n");
    EXPECT_EQ(form.LinkLabel3->x(), (337 - form.LinkLabel3->width()) / 2);
    EXPECT_GT(form.LinkLabel3->x(), 150);
    form.SetCenteredText(form.LinkLabel3, QString(60, QChar('W')));
    ASSERT_GT(form.LinkLabel3->width(), 337);
    EXPECT_EQ(form.LinkLabel3->x(), (337 - form.LinkLabel3->width()) / 2);
    EXPECT_LT(form.LinkLabel3->x(), 0);
    EXPECT_EQ(form.LinkLabel3->y(), 95);
}

TEST_F(DialogTest, ThePreviewAndTheAboutTextsShowOnScreen) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    form.Clock()->SetFrameColor(0x0000FF);  // red
    Ticks(3);
    // The widest run of red columns: the drums' frames side by side.
    double centre = 0;
    const auto redExtent = [&] {
        const QImage image = OnScreen(form.Panel1);
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 80 && c.blue() < 80) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        centre = (first + last) / 2.0 / image.width();
        return last - first;
    };
    const int twoDrums = redExtent();
    EXPECT_GT(twoDrums, 100);
    // Drawn over the whole panel, not into a corner of it.
    EXPECT_NEAR(centre, 0.5, 0.05);

    // White lettering of the title over the preview.
    const QImage title = OnScreen(form.LinkLabel1);
    int white = 0;
    for (int y = 0; y < title.height(); ++y) {
        for (int x = 0; x < title.width(); ++x) {
            white += title.pixelColor(x, y).lightness() > 230 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 30);

    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return redExtent() > twoDrums + 40; }))
        << "two drums " << twoDrums << ", now " << redExtent();
}

TEST_F(DialogTest, ThePanelCountsDevicePixels) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    const double ratio = form.GLPanel->devicePixelRatioF();
    EXPECT_EQ(form.GLPanel->ClientWidth(), std::lround(337 * ratio));
    EXPECT_EQ(form.GLPanel->ClientHeight(), std::lround(201 * ratio));
    EXPECT_TRUE(form.GLPanel->HasContext());
}

TEST_F(DialogTest, TheAboutLabelsUseTheirFaces) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    const QFontInfo title(form.LinkLabel1->font());
    EXPECT_EQ(title.family(), "Liberation Serif");
    EXPECT_TRUE(title.bold());
    EXPECT_EQ(form.LinkLabel1->font().pixelSize(), 19);
    const QFontInfo credit(form.LinkLabel3->font());
    EXPECT_EQ(credit.family(), "Liberation Serif");
    EXPECT_EQ(form.LinkLabel3->font().pixelSize(), 13);
    const QFontInfo contact(form.LinkLabel5->font());
    EXPECT_EQ(contact.family(), "Liberation Sans");
    EXPECT_FALSE(contact.bold());
    EXPECT_EQ(QFontInfo(form.CheckBox1->font()).family(), "Liberation Sans");
    EXPECT_EQ(form.LinkLabel3->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(form.LinkLabel3->autoFillBackground());
}

TEST_F(DialogTest, WithoutAnEngineTheDialogShowsTheDefaultsAndOKSavesOnlyTheChanges) {
    WriteBytes(FPath, Encode(TRecord{true, true}));
    TBrokenKeyStore broken;
    gApplication->Platform().Keys = &broken;
    QString shown;
    const auto acceptBox = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    };
    WithModal(nullptr, acceptBox, [&] { FForm = std::make_unique<TForm3>(*gApplication); });
    EXPECT_EQ(shown, "The key store cannot be read.");
    TForm3& form = *FForm;
    EXPECT_EQ(form.Clock(), nullptr);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_EQ(WindowColor(form.Panel6), QColor(0x1E, 0x1E, 0x1E));
    EXPECT_EQ(WindowColor(form.Panel7), QColor(0x0F, 0x0F, 0x0F));
    EXPECT_EQ(WindowColor(form.Panel5), QColor(0x0F, 0x0F, 0x0F));

    // Every handler goes on without the engine.
    EXPECT_TRUE(WaitUntil([&] { return form.windowTitle() == "About Tumbra XE"; }));
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    ChooseColor(form.SpeedButton9, QColor(255, 0, 0));
    EXPECT_EQ(WindowColor(form.Panel6), QColor(255, 0, 0));
    // OK while the settings still cannot be read: the reason, and the dialog stays.
    shown.clear();
    WithModal(&form, acceptBox, [&] { QTest::mouseClick(form.BitBtn1, Qt::LeftButton); });
    EXPECT_EQ(shown, "The key store cannot be read.");
    EXPECT_FALSE(form.Closed());
    EXPECT_EQ(ReadBytes(FPath), Encode(TRecord{true, true}));
    // Once they can, OK puts the user's changes over the stored settings: the stored seconds
    // flag stays on, though the dialog showed it off.
    gApplication->Platform().Keys = FSavedKeys;
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(form.Closed());
    TRecord saved{true, true};
    saved.Frame = 0x0000FF;
    EXPECT_EQ(ReadBytes(FPath), Encode(saved));
}

// These set the X server's active window and its input focus, which every dialog on the same
// display reads: they run alone.
class DialogOwnerTest : public DialogTest {};

// A window of another program: its own X connection.
class TForeignWindow {
  public:
    TForeignWindow() : FConnection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        Root = screen->root;
        Id = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, Id, Root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(FConnection, Id);
        ActiveWindowAtom = Atom("_NET_ACTIVE_WINDOW");
        xcb_flush(FConnection);
    }
    ~TForeignWindow() {
        SetActive(XCB_WINDOW_NONE);
        xcb_disconnect(FConnection);
    }

    void SetActive(xcb_window_t id) {
        if (id == XCB_WINDOW_NONE) {
            xcb_delete_property(FConnection, Root, ActiveWindowAtom);
        } else {
            xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, Root, ActiveWindowAtom,
                                XCB_ATOM_WINDOW, 32, 1, &id);
        }
        std::free(
            xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    }
    void Destroy() {
        xcb_destroy_window(FConnection, Id);
        xcb_flush(FConnection);
    }
    xcb_window_t Focus() {
        auto* reply =
            xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr);
        const xcb_window_t focus = reply != nullptr ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return focus;
    }
    xcb_atom_t Atom(const char* name) { return X11::Atom(FConnection, name); }
    // The process that made the window, as a window manager and the dialog read it.
    void SetPid(std::uint32_t pid) {
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, Id, Atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_flush(FConnection);
    }
    void SetMachine(const std::string& host) {
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, Id, XCB_ATOM_WM_CLIENT_MACHINE,
                            XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(host.size()),
                            host.data());
        xcb_flush(FConnection);
    }
    xcb_pixmap_t NewPixmap() {
        const xcb_pixmap_t p = xcb_generate_id(FConnection);
        xcb_create_pixmap(FConnection, 24, p, Root, 4, 4);
        xcb_flush(FConnection);
        return p;
    }

    xcb_window_t Root = 0;
    xcb_window_t Id = 0;
    xcb_atom_t ActiveWindowAtom = 0;

  private:
    xcb_connection_t* FConnection;
};

// The parent of a process, from /proc.
std::uint32_t ParentOf(std::uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    char state = 0;
    std::uint32_t parent = 0;
    rest >> state >> parent;
    return parent;
}

TEST_F(DialogOwnerTest, TheActiveWindowOwnsTheDialogAndGetsTheFocusBack) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForeignWindow other;
    other.SetPid(static_cast<std::uint32_t>(getppid()));
    other.SetActive(other.Id);
    TForm3& form = Open();
    EXPECT_EQ(form.OwnerWindow(), other.Id);
    const auto own = static_cast<X11Windows::TWindowId>(form.winId());
    EXPECT_EQ(WindowProperties::TransientFor(own), other.Id);
    EXPECT_TRUE(WindowProperties::HasNetWmState(own, "_NET_WM_STATE_MODAL"));
    EXPECT_TRUE(WindowProperties::HasNetWmState(own, "_NET_WM_STATE_SKIP_TASKBAR"));

    // Our window has the focus while the dialog is open; closing gives it back.
    form.activateWindow();
    EXPECT_TRUE(WaitUntil([&] { return other.Focus() == own; }));
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    FForm.reset();
    EXPECT_TRUE(WaitUntil([&] { return other.Focus() == other.Id; }));
}

// The dialog stands as the modal dialog of the active window only when the process that
// started the dialog made that window: this test process stands for the dialog's.
TEST_F(DialogOwnerTest, OnlyAWindowOfTheStartingProcessOwnsTheDialog) {
    WriteBytes(FPath, Encode(TRecord{}));
    // A program the dialog has nothing to do with, still running.
    QProcess unrelated;
    unrelated.start("sleep", {"60"});
    ASSERT_TRUE(unrelated.waitForStarted());
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const auto parent = static_cast<std::uint32_t>(getppid());
    ASSERT_GT(ParentOf(parent), 1u) << "the test needs a grandparent process";
    const struct {
        const char* Case;
        std::uint32_t Pid;
        std::string Machine;
        bool Owns;
    } cases[] = {
        {"a host's settings window that ran the dialog (its parent)", parent, host, true},
        {"the terminal the command was typed in (an ancestor)", ParentOf(parent), "", true},
        {"the menu, with an unrelated program's window active",
         static_cast<std::uint32_t>(unrelated.processId()), host, false},
        {"a window that names no process", 0, "", false},
        {"the dialog's own process", static_cast<std::uint32_t>(getpid()), "", false},
        {"the parent's process id on another machine", parent, "elsewhere.example", false},
    };
    for (const auto& c : cases) {
        TForeignWindow other;
        if (c.Pid != 0) {
            other.SetPid(c.Pid);
        }
        if (!c.Machine.empty()) {
            other.SetMachine(c.Machine);
        }
        other.SetActive(other.Id);
        gApplication->Platform().GLInitDone = false;
        TForm3& form = Open();
        const auto own = static_cast<X11Windows::TWindowId>(form.winId());
        const X11Windows::TWindowId expected = c.Owns ? other.Id : 0;
        EXPECT_EQ(form.OwnerWindow(), expected) << c.Case;
        // Without an owner the toolkit names its own group leader.
        EXPECT_EQ(WindowProperties::TransientFor(own) == other.Id, c.Owns) << c.Case;
        EXPECT_EQ(WindowProperties::HasNetWmState(own, "_NET_WM_STATE_MODAL"), c.Owns) << c.Case;
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        FForm.reset();
    }
    unrelated.kill();
    unrelated.waitForFinished();
}

TEST_F(DialogOwnerTest, WithNoUsableActiveWindowNothingIsDone) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForeignWindow other;
    const struct {
        const char* Case;
        xcb_window_t Active;
    } cases[] = {{"none", XCB_WINDOW_NONE}, {"a pixmap", other.NewPixmap()}};
    for (const auto& c : cases) {
        other.SetActive(c.Active);
        gApplication->Platform().GLInitDone = false;
        TForm3& form = Open();
        EXPECT_EQ(form.OwnerWindow(), 0u) << c.Case;
        EXPECT_NE(WindowProperties::TransientFor(static_cast<X11Windows::TWindowId>(form.winId())),
                  other.Id);
        FForm.reset();
    }

    // A window that goes away while the dialog is open.
    other.SetPid(static_cast<std::uint32_t>(getppid()));
    other.SetActive(other.Id);
    gApplication->Platform().GLInitDone = false;
    TForm3& form = Open();
    EXPECT_EQ(form.OwnerWindow(), other.Id);
    other.Destroy();
    EXPECT_TRUE(WaitUntil([&] { return !THostWindow::IsWindow(other.Id); }));
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    FForm.reset();
    EXPECT_NE(other.Focus(), other.Id);
}

TEST_F(DialogOwnerTest, AHoveredSwatchKeepsShowingItsColour) {
    TRecord stored;
    stored.Frame = 0x0000C0;  // red
    stored.Back = 0xF0F0F0;   // nearly white
    WriteBytes(FPath, Encode(stored));
    TForm3& form = Open();
    form.activateWindow();
    const struct {
        QToolButton* Button;
        QWidget* Swatch;
        QColor Color;
    } cases[] = {{form.SpeedButton9, form.Panel6, QColor(0xC0, 0, 0)},
                 {form.SpeedButton10, form.Panel7, QColor(0xF0, 0xF0, 0xF0)}};
    for (const auto& c : cases) {
        QCursor::setPos(c.Button->mapToGlobal(c.Button->rect().center()));
        ASSERT_TRUE(WaitUntil([&] { return c.Button->underMouse(); }));
        const QRect inner = c.Button->geometry().adjusted(2, 2, -2, -2);
        const QRect edge = c.Button->geometry();
        // The whole inside shows the colour, and the edge a cue that differs from it.
        EXPECT_TRUE(WaitUntil(
            [&] {
                const QImage image = OnScreen(c.Swatch);
                return PixelsNear(image.copy(inner), c.Color) == inner.width() * inner.height() &&
                       PixelsNear(image.copy(edge), c.Color) < edge.width() * edge.height();
            },
            3000))
            << c.Color.name().toStdString();
    }
    QCursor::setPos(form.mapToGlobal(QPoint(-20, -20)));
}

TEST_F(DialogTest, TheAboutTextsStayLegibleOverWhiteDigits) {
    // Drums all white: frame, panel and digits.
    TRecord stored;
    stored.Back = 0xFFFFFF;
    stored.Frame = 0xFFFFFF;
    stored.FontColor = 0xFFFFFF;
    WriteBytes(FPath, Encode(stored));
    TForm3& form = Open();
    EXPECT_TRUE(WaitUntil([&] { return form.windowTitle() == "About Tumbra XE"; }));
    form.Timer1->stop();
    int whiteUnder = 0;
    int darkOver = 0;
    for (QLabel* label :
         {form.LinkLabel1, form.LinkLabel2, form.LinkLabel3, form.LinkLabel4, form.LinkLabel5}) {
        label->hide();
        QTest::qWait(50);
        QApplication::processEvents();
        const QImage under = OnScreen(label);
        label->show();
        QTest::qWait(50);
        QApplication::processEvents();
        const QImage over = OnScreen(label);
        for (int y = 0; y < under.height(); ++y) {
            for (int x = 0; x < under.width(); ++x) {
                if (under.pixelColor(x, y).lightness() > 230) {
                    ++whiteUnder;
                    darkOver += over.pixelColor(x, y).lightness() < 100 ? 1 : 0;
                }
            }
        }
    }
    ASSERT_GT(whiteUnder, 500) << "the texts do not cross the white drums";
    // The letters' outline darkens part of the white they cross.
    EXPECT_GT(darkOver, whiteUnder / 20) << darkOver << " of " << whiteUnder;
}

// Run also on a system without the faces the form names (TUMBRA_EXPECT_FALLBACK_FACES=1, with a
// font configuration that lacks them): every text still has its room.
TEST_F(DialogTest, EveryTextHasRoomInTheFaceFound) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    form.Timer1->stop();
    if (std::getenv("TUMBRA_EXPECT_FALLBACK_FACES") != nullptr) {
        ASSERT_NE(QFontInfo(form.Label2->font()).family(), "Liberation Sans");
        ASSERT_NE(QFontInfo(form.LinkLabel3->font()).family(), "Liberation Serif");
    }
    const auto fits = [](QWidget* w, const char* name) {
        EXPECT_LE(w->sizeHint().width(), w->width()) << name;
        EXPECT_LE(w->fontMetrics().height(), w->height()) << name;
    };
    fits(form.Label1, "Label1");
    fits(form.Label2, "Label2");
    fits(form.CheckBox1, "CheckBox1");
    fits(form.CheckBox2, "CheckBox2");
    fits(form.CheckBox3, "CheckBox3");
    fits(form.CheckBox4, "CheckBox4");
    // The buttons' captions beside their pictures.
    for (QPushButton* button : {form.BitBtn1, form.BitBtn2}) {
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) +
                      button->iconSize().width() + 16,
                  button->width())
            << button->text().toStdString();
    }
    // Nothing grows into its neighbour, and each label stays level with its swatch.
    EXPECT_LT(form.Label1->geometry().right(), form.Panel6->x());
    EXPECT_LT(form.Label2->geometry().right(), form.Panel7->x());
    EXPECT_LT(form.CheckBox1->geometry().right(), form.CheckBox2->x());
    EXPECT_LT(form.CheckBox2->geometry().right(), form.Panel2->width());
    EXPECT_LT(form.CheckBox3->geometry().right(), form.CheckBox4->x());
    EXPECT_LT(form.CheckBox4->geometry().right(), form.Panel8->width());
    EXPECT_LE(std::abs(form.Label1->geometry().center().y() - form.Panel6->geometry().center().y()),
              5);
    EXPECT_LE(std::abs(form.Label2->geometry().center().y() - form.Panel7->geometry().center().y()),
              5);
    // The About texts of every language lie whole on the panel.
    for (auto* b : {form.SpeedButton2, form.SpeedButton3, form.SpeedButton4, form.SpeedButton5,
                    form.SpeedButton6, form.SpeedButton7, form.SpeedButton8}) {
        QTest::mouseClick(b, Qt::LeftButton);
        form.Timer1Timer();
        for (QLabel* label : {form.LinkLabel1, form.LinkLabel2, form.LinkLabel3, form.LinkLabel4,
                              form.LinkLabel5}) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
            EXPECT_TRUE(QRect(0, 0, 337, 201).contains(label->geometry()))
                << label->text().toStdString();
        }
    }
}

TEST_F(DialogTest, TheDialogShowsTheProgramsIcon) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    ASSERT_FALSE(form.windowIcon().isNull());
    const QImage icon = form.windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // The two white letters T on dark drums.
    EXPECT_GT(PixelsNear(icon, Qt::white), 20);
    EXPECT_GT(PixelsNear(icon, QColor(0x1E, 0x1E, 0x1E)), 100);
    // Boxes and choosers the dialog opens carry it too.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(DialogTest, TheFormKeepsItsDesignedGeometry) {
    WriteBytes(FPath, Encode(TRecord{}));
    TForm3& form = Open();
    // The designed 353 x 464 and the row of the switches under it.
    EXPECT_EQ(form.size(), QSize(353, 464 + 48));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(form.geometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(form.geometry().center().y() - screen.center().y()), 2);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.Panel1->geometry(), QRect(8, 40, 337, 201));
    EXPECT_EQ(form.GLPanel->ClientWidth(), 337);
    EXPECT_EQ(form.GLPanel->ClientHeight(), 201);
    EXPECT_EQ(form.CheckBox2->geometry(), QRect(169, 15, 128, 17));
    EXPECT_EQ(form.SpeedButton8->geometry(), QRect(236, 8, 38, 26));
    EXPECT_EQ(form.BitBtn1->geometry(), QRect(160, 431, 89, 26));
    EXPECT_EQ(form.BitBtn2->geometry(), QRect(256, 431, 89, 26));
    EXPECT_EQ(form.Panel3->geometry(), QRect(8, 295, 337, 130));
    // The switches' row under everything else, its boxes side by side.
    EXPECT_EQ(form.Panel8->geometry(), QRect(8, 463, 337, 42));
    EXPECT_EQ(form.CheckBox3->parentWidget(), form.Panel8);
    EXPECT_EQ(form.CheckBox4->parentWidget(), form.Panel8);
    EXPECT_EQ(form.CheckBox3->text(), "Clock on every monitor");
    EXPECT_EQ(form.CheckBox4->text(), "Shift slowly against burn-in");
    EXPECT_EQ(form.CheckBox3->geometry().center().y(), form.CheckBox4->geometry().center().y());
    EXPECT_LT(form.CheckBox3->geometry().right(), form.CheckBox4->x());
    EXPECT_EQ(form.SpeedButton10->parentWidget(), form.Panel7);
    EXPECT_EQ(form.LinkLabel5->parentWidget(), form.Panel1);
    // The flag stands 2 pixels from the button's left edge.
    const QImage button = OnScreen(form.SpeedButton2);
    const QRgb blue = qRgb(0x01, 0x21, 0x69);
    int firstFlagColumn = -1;
    for (int x = 0; x < button.width() && firstFlagColumn < 0; ++x) {
        for (int y = 0; y < button.height(); ++y) {
            if (button.pixel(x, y) == blue) {
                firstFlagColumn = x;
                break;
            }
        }
    }
    // The grey edge is column 2, the blue field starts right after it.
    EXPECT_EQ(firstFlagColumn, 3);
}

}  // namespace

// The form description holds the places of the layout table that the Windows dialog reads.
TEST(DialogLayout, TheFormDescriptionHoldsTheLayoutsPlaces) {
    QFile file(QStringLiteral(TUMBRA_SOURCE_DIR "/forms/qt/TumbraU3.ui"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each widget's name and the geometry given right after it.
    std::map<std::string, QRect> places;
    QXmlStreamReader xml(&file);
    std::string widget;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == QStringLiteral("widget")) {
                widget = xml.attributes().value("name").toString().toStdString();
            } else if (xml.name() == QStringLiteral("rect") && !widget.empty()) {
                int values[4] = {};
                for (int& value : values) {
                    xml.readNextStartElement();
                    value = xml.readElementText().toInt();
                }
                places.emplace(widget, QRect(values[0], values[1], values[2], values[3]));
                widget.clear();
            }
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(places["Form3"], QRect(0, 0, kForm3ClientWidth, kForm3ClientHeight));
    for (const TNamedPlace& named : kForm3Places) {
        const TPlace& p = named.Place;
        EXPECT_EQ(places[std::string(named.Name)], QRect(p.Left, p.Top, p.Width, p.Height))
            << named.Name;
    }
    for (std::size_t i = 0; i < kForm3AboutTops.size(); ++i) {
        EXPECT_EQ(places["LinkLabel" + std::to_string(i + 1)].y(), kForm3AboutTops[i]) << i;
    }
}
