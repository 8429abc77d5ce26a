/*
 * Runs the dialog that opens or saves a configuration file in a folder per fuel and car make,
 * built on FileListDialog. The constructor builds the controls, enters the fuel folder, fills the
 * combos, arranges the window for its mode and only then connects the combo signals. OK or a
 * double-click resolves the chosen name. Open loads the file into StreamDati and, when an ECU is
 * connected, writes it to the ECU after the defaults are accepted. Save writes a configuration or
 * an end-of-line script. currentFolder_, extension_ and shownName_ are shared by all the handlers,
 * and entering a folder also changes the process's current directory.
 */
#include "FormFile.h"
#include "windowkit/WindowText.h"

#include "complib/connection/VyxConnection.h"
#include "complib/translator/Translator.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"
#include "shell/schemi/FileListWindow.h"
#include "shell/windows/Attesa.h"

#include "plat/Desktop.h"
#include "plat/Messages.h"
#include "plat/PictureButton.h"
#include "plat/Prompts.h"
#include "plat/ScreenCursor.h"
#include "plat/ScreenScale.h"
#include "plat/Services.h"
#include "plat/Shape.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr std::uint32_t kBackground = plat::kSky;

// The layout, in design pixels of the dialog's client area.
constexpr QRect kShapeMarcaRect(24, 12, 976, 56);
constexpr QRect kLabelMarcaRect(40, 24, 200, 32);
constexpr QRect kComboMarcaRect(250, 24, 420, 32);
constexpr QRect kShapeTopRect(24, 76, 976, 56);
constexpr QRect kLabelFileRect(40, 88, 200, 32);
constexpr QRect kEditNameRect(250, 88, 420, 32);
constexpr QRect kListRect(24, 140, 976, 400);
constexpr QRect kPanelFindRect(352, 240, 320, 160);
constexpr QRect kShapeBottomRect(24, 560, 976, 149);
constexpr QRect kLabelEcuTypeRect(40, 572, 180, 28);
constexpr QRect kComboEcuTypeRect(220, 572, 260, 28);
constexpr QRect kLabelTipoFileRect(500, 572, 180, 28);
constexpr QRect kComboTipoConfigRect(680, 572, 300, 28);
constexpr QRect kImageEmailRect(200, 606, 96, 64);
constexpr QRect kLabelEmailRect(148, 672, 200, 30);
constexpr QRect kImageOkRect(464, 606, 96, 64);
constexpr QRect kLabelSalvaRect(412, 672, 200, 30);
constexpr QRect kImageAnnullaRect(728, 606, 96, 64);
constexpr QRect kLabelAnnullaRect(676, 672, 200, 30);

// What the user can type into the name editor.
constexpr int kNameLength = 28;

// The dialog's own texts (string numbers); the file-list dialog names those
// it shares with the wiring-diagram browser.
constexpr int kTextFourCylinderEcu = 448;  // "Centralina 4 cilindri"
constexpr int kTextEightCylinderEcu = 449; // "Centralina 8 cilindri"
constexpr int kTextSendMail = 453;         // "INVIA E-MAIL"
constexpr int kTextEcuType = 458;          // "Tipo centralina"
constexpr int kTextCarMake = 468;          // "Marca vettura"
constexpr int kTextFileToLoad = 459;       // "File da caricare"
constexpr int kTextSave = 454;             // "SALVA"
constexpr int kTextFileName = 460;         // "Nome del file"
constexpr int kTextCannotOpen = 462;       // "Impossibile aprire il file selezionato."
constexpr int kTextSaveFirst = 464;        // "I dati in memoria sono stati modificati. Salvarli prima in un file?"
constexpr int kTextLoadingFile = 465;      // "Caricamento file in corso"
constexpr int kTextWritingEcu = 466;       // "Scrittura dati in centralina in corso"
constexpr int kTextOverwrite = 463;        // "Il file esiste già. Sovrascriverlo?"
constexpr int kTextSavingFile = 467;       // "Salvataggio file in corso"
// Used only for the e-mail button in buildLayout.
constexpr int kEmailReleased = 10049;
constexpr int kEmailPressed = 10050;
// "%1 values are missing from the file ... Write into the ECU all the same?"
constexpr int kTextDefaultsQuestion = 781;
// "%1 values of the file are damaged (%2) ... Write into the ECU all the same?"
constexpr int kTextDamagedQuestion = 782;

QLabel* label(QWidget* parent, const char* name, const QRect& r, Qt::Alignment align)
{
    // Adds vertical centring to the horizontal alignment the caller gives.
    return filelist::MakeCaption(parent, name, r, align | Qt::AlignVCenter, 18);
}

bool ecuConnected()
{
    // No StreamDati or no protocol counts as not connected.
    TEcuProtocol* p = StreamDati ? StreamDati->Protocol() : nullptr;
    return p && p->IsConnected();
}

QString title() { return QString::fromUtf8(qz::ProductTitle()); }

int ask(const QString& text, plat::PromptIcon icon, plat::PromptButtons buttons, int defaultAnswer = 0)
{
    // Every prompt carries the product title; the default answer is 0 unless one is given.
    return plat::CurrentPrompts().ask({title(), text, icon, buttons, defaultAnswer});
}

} // namespace

// Any mode other than ModeOpen becomes ModeSave.
TFormFile::TFormFile(QWidget* owner, bool* anyFile, int mode, const QString& folder, TextSource texts)
    : FileListDialog(owner, folder, texts ? std::move(texts) : TextSource(wkit::Text), kBackground),
      mode_(mode == ModeOpen ? ModeOpen : ModeSave)
{
    setObjectName(QStringLiteral("FormFile"));
    // The hourglass stays until the end of construction.
    plat::SetScreenCursor(plat::ScreenCursor::Hourglass);
    buildLayout();
    // Scaling comes before the open-mode move of ListFile, so that move works on the scaled
    // geometry of EditName and ShapeTop.
    plat::ApplyScreenScale(this);

    LabelTipoFile->show();
    ComboTipoConfig->show();
    // The file-type combo matters only when saving.
    ComboTipoConfig->setEnabled(mode_ == ModeSave);
    // While an ECU is connected its type cannot be changed here.
    ComboEcuType->setEnabled(!ecuConnected());

    // A nonzero flag 1 chooses the CNG folder, otherwise the LPG folder.
    const bool cng = StreamDati && StreamDati->GetFlag(1) != 0;
    fuelFolder_ = ConfigFuelFolder(Folder(), cng);
    enterFolder(fuelFolder_);

    // Item 0, ".", is the fuel folder itself. The make sub-folders follow.
    ComboMarca->addItem(QStringLiteral("."));
    ComboMarca->addItems(ListMakeFolders(fuelFolder_));
    ComboMarca->setCurrentIndex(0);

    // This order must match EcuKindItemOfType and EcuTypeOfKindItem: item 0 type 30, item 1 type
    // 79, item 2 type 31.
    ComboEcuType->addItems({text(kTextFourCylinderEcu), text(kTextFourCylinderEcu) + QStringLiteral(" ORSEL"),
                            text(kTextEightCylinderEcu)});
    LabelAnnulla->setText(text(kTextAnnulla));
    LabelEmail->setText(text(kTextSendMail));
    ListFile->setHeaderLabels({text(kTextFiles), text(kTextData)});
    LabelEcuType->setText(text(kTextEcuType));
    LabelMarca->setText(text(kTextCarMake));

    // Without StreamDati the type is 30, which is item 0.
    const int ecuType = StreamDati ? StreamDati->EcuInfo.EcuType : 30;
    extension_ = QString::fromLatin1(qz::ConfigFileExtension(ecuType));
    ComboEcuType->setCurrentIndex(EcuKindItemOfType(ecuType));

    if (mode_ == ModeOpen) {
        // In design pixels, the list moves up from y 140 to the name row at 88 and grows by 44,
        // the height from the name editor to the bottom of ShapeTop.
        ListFile->move(ListFile->x(), EditName->y());
        ListFile->resize(ListFile->width(), ListFile->height() + (ShapeTop->y() + ShapeTop->height() - EditName->y()));
        LabelFile->setText(text(kTextFileToLoad));
        LabelSalva->setText(text(kTextCarica));
        // Reports files of the fuel folder with the initial extension, before any list is filled.
        if (anyFile)
            *anyFile = AnyConfigFile(currentFolder_, extension_);
        LabelFile->hide();
        ShapeTop->hide();
        EditName->hide();
        // Disabled as well as hidden, so it cannot take focus.
        EditName->setEnabled(false);
    } else {
        LabelFile->setText(text(kTextFileName));
        LabelSalva->setText(text(kTextSave));
        EditName->setFocus();
        LabelFile->show();
        EditName->show();
        ShapeTop->show();
        // When saving, the proposal is the data module's configuration name, cleaned of separators
        // and punctuation.
        if (StreamDati)
            EditName->setText(CleanConfigName(QString::fromLatin1(StreamDati->GetNomeConfigurazione())));
    }

    // The signals only now, so that filling the combos lists nothing.
    connect(ComboMarca, &QComboBox::activated, this, [this] { ComboMarcaChange(); });
    connect(ComboEcuType, &QComboBox::activated, this, [this] { ComboEcuTypeChange(); });

    fillScreen();
    plat::SetScreenCursor(plat::ScreenCursor::Default);
}

TFormFile::~TFormFile()
{
    // The closing step of this dialog, also for one deleted without closing.
    FormClose();
}

void TFormFile::buildLayout()
{
    ShapeMarca = filelist::MakeFrame(this, "ShapeMarca", kShapeMarcaRect);
    LabelMarca = label(this, "LabelMarca", kLabelMarcaRect, Qt::AlignLeft);
    ComboMarca = new QComboBox(this);
    ComboMarca->setObjectName(QStringLiteral("ComboMarca"));
    ComboMarca->setGeometry(kComboMarcaRect);

    ShapeTop = filelist::MakeFrame(this, "ShapeTop", kShapeTopRect);
    LabelFile = label(this, "LabelFile", kLabelFileRect, Qt::AlignLeft);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setGeometry(kEditNameRect);
    EditName->setMaxLength(kNameLength);

    // A double-click goes through the same checks as OK.
    ListFile = makeList("ListFile", kListRect, [this] { ListFileDblClick(); });
    connect(ListFile, &QTreeWidget::itemSelectionChanged, this, [this] { ListFileSelect(); });

    ShapeBottom = filelist::MakeFrame(this, "ShapeBottom", kShapeBottomRect);
    LabelEcuType = label(this, "LabelEcuType", kLabelEcuTypeRect, Qt::AlignLeft);
    ComboEcuType = new QComboBox(this);
    ComboEcuType->setObjectName(QStringLiteral("ComboEcuType"));
    ComboEcuType->setGeometry(kComboEcuTypeRect);
    LabelTipoFile = label(this, "LabelTipoFile", kLabelTipoFileRect, Qt::AlignLeft);
    ComboTipoConfig = new QComboBox(this);
    ComboTipoConfig->setObjectName(QStringLiteral("ComboTipoConfig"));
    ComboTipoConfig->setGeometry(kComboTipoConfigRect);
    ComboTipoConfig->addItems({QStringLiteral("Standard"), QStringLiteral("End of line")});
    ComboTipoConfig->setCurrentIndex(0);

    ImageEmail =
        makeButton("ImageEmail", kImageEmailRect, kEmailReleased, kEmailPressed, [this] { ImageEmailClick(); });
    LabelEmail = label(this, "LabelEmail", kLabelEmailRect, Qt::AlignHCenter);
    makeOkButton(kImageOkRect);
    LabelSalva = label(this, "LabelSalva", kLabelSalvaRect, Qt::AlignHCenter);
    makeCancelButton(kImageAnnullaRect);
    LabelAnnulla = label(this, "LabelAnnulla", kLabelAnnullaRect, Qt::AlignHCenter);

    makeFindPanel(kPanelFindRect);

    // Enter and Esc reach the window from every control.
    takeKeysOf({ComboMarca, EditName, ListFile, ComboEcuType, ComboTipoConfig});
}

void TFormFile::enterFolder(const QString& folder)
{
    currentFolder_ = folder;
    // mkpath creates the folder if it is missing. setCurrent makes it the process's working
    // directory.
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
}

void TFormFile::FirstActivation()
{
    // In open mode the first row is selected at once, so OK can load without a click.
    FillList();
    if (mode_ == ModeOpen)
        selectFirstFile();
}

void TFormFile::FillList()
{
    fillList([this] {
        return ListConfigRows(currentFolder_, extension_, plat::LocaleDateSeparator(), plat::LocaleTimeSeparator());
    });
}

void TFormFile::selectFirstFile()
{
    // With no row the editor is emptied, and OK then does nothing.
    if (!selectFirstRow())
        EditName->clear();
}

void TFormFile::showName(const QString& name)
{
    EditName->setText(name);
    // shownName_ keeps the full name, which may exceed the editor's 28-character limit; chosenName
    // compares the editor against it.
    shownName_ = name;
}

// A 35-character file name selected in the list shows only 28 characters, but while untouched the
// whole name is returned.
QString TFormFile::chosenName() const { return ChosenFileName(shownName_, EditName->text(), EditName->maxLength()); }

void TFormFile::ComboMarcaChange()
{
    const int item = ComboMarca->currentIndex();
    // Item 0 (".") or no selection (-1) means the fuel folder.
    enterFolder(item <= 0 ? fuelFolder_ : ConfigMakeFolder(fuelFolder_, ComboMarca->currentText()));
    FillList();
    if (mode_ == ModeOpen)
        selectFirstFile();
}

void TFormFile::ComboEcuTypeChange()
{
    // Only the extension changes; the folder stays the same.
    extension_ = QString::fromLatin1(qz::ConfigFileExtension(EcuTypeOfKindItem(ComboEcuType->currentIndex())));
    FillList();
    if (mode_ == ModeOpen)
        selectFirstFile();
}

void TFormFile::ListFileSelect()
{
    const QList<QTreeWidgetItem*> selected = ListFile->selectedItems();
    // Column 0 holds the caption.
    if (!selected.isEmpty())
        showName(selected.front()->text(0));
}

QString TFormFile::nameToOpen(const QString& typed) const
{
    // A listed caption opens its row's real file, whatever the letter case
    // of its extension.
    if (!QFileInfo(QDir(currentFolder_).filePath(typed)).isFile()) {
        // The first row whose caption matches exactly, letter case included, wins.
        for (const TPdfRow& row : Rows())
            if (row.Caption == typed && QFileInfo(QDir(currentFolder_).filePath(row.FileName)).isFile())
                return row.FileName;
    }
    return FileNameToOpen(currentFolder_, typed, extension_);
}

void TFormFile::ListFileDblClick()
{
    ImageOkClick();
}

void TFormFile::errorBox(const QString& message) const
{
    ask(message, plat::PromptIcon::Error, plat::PromptButtons::Ok);
}

void TFormFile::toMainWindow() const
{
    // Runs after each finished open or save, to bring the main window back to the front.
    if (auto* w = qobject_cast<QWidget*>(StreamDati ? StreamDati->MainWindow() : nullptr)) {
        w->raise();
        w->activateWindow();
    }
}

void TFormFile::ImageOkClick()
{
    const QString name = chosenName();
    // An empty name is ignored without a message.
    if (name.isEmpty())
        return;
    // Only names of the make folder: nothing is read or written elsewhere.
    if (NameHasPathSeparator(name)) {
        errorBox(text(kTextCannotOpen));
        return;
    }
    if (mode_ == ModeOpen)
        confirmOpen(name);
    else
        confirmSave(name);
}

void TFormFile::confirmOpen(const QString& typed)
{
    if (StreamDati && StreamDati->Modified) {
        // Cancel keeps the dialog open, and No loads without saving.
        const int answer = ask(text(kTextSaveFirst), plat::PromptIcon::Warning, plat::PromptButtons::YesNoCancel);
        if (answer == plat::IDCANCEL)
            return;
        if (answer == plat::IDYES) {
            if (QObject* main = StreamDati->MainWindow())
                plat::SendWindowMessage(main, plat::WM_CONNECTIONEVENT, 0, 4);
            // The image in memory is never overwritten unsaved.
            if (SaveChanges && !SaveChanges())
                return;
        }
    }

    // The unique_ptr closes the wait window on every early return.
    auto wait = std::make_unique<TFormAttesa>(this, [this](int n) { return text(n); });
    wait->Begin(text(kTextLoadingFile));

    const QString name = nameToOpen(typed);
    // The resolved name replaces the typed one in the editor.
    showName(name);
    const QString path = QDir(currentFolder_).filePath(name);
    if (!QFileInfo(path).isFile()) {
        errorBox(text(kTextCannotOpen));
        wait.reset();
        toMainWindow();
        return;
    }

    plat::SetScreenCursor(plat::ScreenCursor::Hourglass);
    // Read before loading. It decides between writing to the ECU and only setting the ECU type.
    const bool connected = ecuConnected();
    const bool loaded = StreamDati->TransferData(TStreamDati::TRANSFER_LOAD, path, 0,
                                                 TStreamDati::TRANSFER_ALL_GROUPS, 1, 0);
    wait.reset();

    if (connected) {
        // A failed load leaves an old or half-loaded image: that is not
        // written to the ECU. Neither are defaults in place of damaged or
        // missing values unless the user says so.
        bool write = loaded;
        if (write && !defaultsAccepted()) {
            // The loaded image is not the ECU's: it counts as unsaved.
            StreamDati->Modified = 1;
            write = false;
        }
        if (write) {
            wait = std::make_unique<TFormAttesa>(this, [this](int n) { return text(n); });
            wait->Begin(text(kTextWritingEcu));
            StreamDati->TransferData(TStreamDati::TRANSFER_CHECK_INJECTOR | TStreamDati::TRANSFER_WRITE_ECU, {},
                                     0, TStreamDati::TRANSFER_ALL_GROUPS, 1, 0);
        }
    } else {
        // Without an ECU, the data module takes the type chosen in the combo.
        StreamDati->SetEcuType(static_cast<std::uint8_t>(EcuTypeOfKindItem(ComboEcuType->currentIndex())));
    }

    // Also closes the wait window of the ECU write.
    wait.reset();
    // Posted after either path, loaded or not.
    if (QObject* main = StreamDati->MainWindow())
        plat::PostWindowMessage(main, plat::WM_CONNECTIONEVENT, 0, 2);
    QCoreApplication::processEvents();
    plat::SetScreenCursor(plat::ScreenCursor::Default);
    done(mrOk);
    toMainWindow();
}

bool TFormFile::defaultsAccepted()
{
    // Each question defaults to No.
    const auto yes = [](const QString& question) {
        return ask(question, plat::PromptIcon::Warning, plat::PromptButtons::YesNo, plat::IDNO) == plat::IDYES;
    };
    const int damaged = StreamDati->DamagedValueCount();
    // Damaged values are asked about first. The load is written only if both questions that apply
    // get Yes.
    if (damaged > 0 && !yes(DamagedValuesQuestion(text(kTextDamagedQuestion), damaged, StreamDati->DamagedValueKeys())))
        return false;
    const int missing = StreamDati->MissingValueCount();
    if (missing > 0 && !yes(text(kTextDefaultsQuestion).replace(QLatin1String("%1"), QString::number(missing))))
        return false;
    return true;
}

void TFormFile::confirmSave(const QString& name)
{
    // Item 1 is "End of line", as filled in buildLayout.
    const bool script = ComboTipoConfig->currentIndex() == 1;
    // A script always takes the ehcf extension, whatever the ECU type.
    const QString path = PathToSave(currentFolder_, name, script ? QLatin1String(kScriptExtension) : extension_);
    if (QFileInfo::exists(path)) {
        // The default is No; declining leaves the dialog open without saving.
        if (ask(text(kTextOverwrite), plat::PromptIcon::Warning, plat::PromptButtons::YesNo, plat::IDNO) != plat::IDYES)
            return;
    }

    auto wait = std::make_unique<TFormAttesa>(this, [this](int n) { return text(n); });
    wait->Begin(text(kTextSavingFile));
    if (script) {
        StreamDati->TransferData(TStreamDati::TRANSFER_SCRIPT, path, 0, TStreamDati::TRANSFER_ALL_GROUPS, 1, 0);
    } else {
        plat::SetScreenCursor(plat::ScreenCursor::Hourglass);
        QCoreApplication::processEvents();
        // The name goes to the data module as Latin-1, so characters outside Latin-1 cannot be
        // kept.
        const QByteArray latin = name.toLatin1();
        // The image takes the name only once the file is saved.
        StreamDati->SaveConfigurationAs(path,
                                        std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())));
    }
    wait.reset();
    plat::SetScreenCursor(plat::ScreenCursor::Default);
    done(mrOk);
    toMainWindow();
}

void TFormFile::ImageEmailClick()
{
    const QString typed = chosenName();
    if (typed.isEmpty())
        return;
    if (NameHasPathSeparator(typed)) {
        errorBox(text(kTextCannotOpen));
        return;
    }
    const QString name = nameToOpen(typed);
    showName(name);
    const QString path = QDir(currentFolder_).filePath(name);
    if (!QFileInfo(path).isFile()) {
        errorBox(text(kTextCannotOpen));
        return;
    }
    plat::Mailer* mailer = plat::Desktop().mailer;
    // Without a mailer the result is 2, whose text reports unspecified errors.
    const int result = mailer ? mailer->sendMail(name, QFileInfo(path).absoluteFilePath()) : 2;
    // Result 0 (sent) and result 1 (aborted by the user) show nothing.
    if (result != 0 && result != 1)
        errorBox(MailResultText(result));
}

void TFormFile::Closing()
{
    // On closing, the data module's file key is set to the product's key string.
    if (StreamDati)
        StreamDati->SetFileKey(QByteArrayView(qz::FileKeyString()));
}
