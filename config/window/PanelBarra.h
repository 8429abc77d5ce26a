#pragma once
// TPanelBarra: the configuration window's live bar, moved onto whichever page
// is active, and the window's 20 ms live tick: the poll step, the frame's
// values on the bar, the status pictures and lamps, the operating point in
// the maps and tables of the active page and the live OBD values. Its rules
// are in config/live (cfglive); it asks the pages through their methods.
#include "config/live/LiveBar.h"
#include "config/live/LiveTracking.h"
#include "datamodule/core/LiveFrame.h"
#include "windowkit/LiveTick.h"
#include "windowkit/StatusLamps.h"

#include <QFrame>

#include <array>
#include <cstdint>

class QLabel;
class TFormConfig;
namespace plat {
class PictureButton;
class Shape;
} // namespace plat

class TPanelBarra : public QFrame {
    Q_OBJECT

public:
    // The bar on the window's first sheet; Build makes its contents.
    TPanelBarra(TFormConfig& form, QWidget* sheet);

    // Makes the readings, pictures and lamps (once).
    void Build();
    // The pictures of the switch, the cut-off and the extra injection (with
    // the window's, once it is scaled).
    void LoadPictures();
    // The extra-injection picture as the record says: seen earlier or not.
    void ShowExtraInjectionRecord();
    // The gas corrector's caption, reading and picture shown or hidden (the
    // Adattività page's box).
    void ShowGasCorrector(bool on);

    // ---- The live tick (TFormConfig::TimerDatiTimer) --------------------------
    // The tick's first half: the poll step with the window's timer stopped
    // (the next tick comes 20 ms after this one's read), the frame's values
    // on the bar and on the Temperatura page, the status pictures and lamps.
    // Answers the tick's turn.
    dm::TReadingsTurn ShowReadings();
    // The tick's second half: the operating point in the maps and tables of
    // the active page (off them once no frame comes), and the live OBD values.
    void ShowOperatingPoint(dm::TReadingsTurn turn);

    // ---- Handlers -------------------------------------------------------------
    void LabelDiagnosiClick();
    // The switch button: the fuel switched from the PC.
    void ImageCommutatoreClick();

    // ---- The cell bounds of the trackers ----------------------------------------
    // The five bound builders (after every change of the breakpoints).
    void BuildAllCellBounds();
    void BuildMapKCellBounds();
    void BuildEmissionCellBounds();
    void BuildFilterCellBounds();
    void BuildPressDiffCellBounds();
    void BuildPressCollCellBounds();

    // ---- What the pages ask ---------------------------------------------------
    // The last frame's values, kept while no frame comes (the sequence
    // conditions, the fuel switch and the petrol targets read them).
    const dm::TLiveValues& LastFrameValues() const { return LiveValues; }
    // Whether the readings are current: the last tick brought a frame.
    bool ReadingsCurrent() const { return tickRead_.Current(); }
    // The map-K operating point placed again on the next tick, moved or not
    // (the Mappa page once it is shown).
    void PlaceMapKPointAgain() { MapKTracking.repaintCounter = cfglive::MapKTracker::kRepaintThreshold; }

    // Tests reach the bar's widgets and state through it
    // (tests/config/window/PanelBarraAccess.h).
    struct TestAccess;

private:
    // ---- Components ---------------------------------------------------------------
    plat::PictureButton* ImageCommutatore = nullptr;
    QLabel* LabelBenzina = nullptr;
    QLabel* LabelGiri = nullptr;
    QLabel* LabGiri = nullptr;
    QLabel* LabelInj = nullptr;
    QLabel* LabApMot = nullptr;
    QLabel* LabApMot2 = nullptr;
    plat::PictureButton* ImageApMot2 = nullptr;
    QLabel* LabelInjBenz = nullptr;
    QLabel* LabApMotBenz = nullptr;
    QLabel* LabApMot2Benz = nullptr;
    plat::PictureButton* ImageApMot2Benz = nullptr;
    plat::PictureButton* ImageLambda1 = nullptr;
    plat::PictureButton* ImageLambdaValue = nullptr;
    QLabel* LabLambda = nullptr;
    plat::PictureButton* ImageLambda2 = nullptr;
    plat::PictureButton* ImageLambda2Value = nullptr;
    QLabel* LabLambda2 = nullptr;
    QLabel* LabelPress = nullptr;
    QLabel* LabPressione = nullptr;
    QLabel* LabelPressColl = nullptr;
    QLabel* LabPressioneColl = nullptr;
    QLabel* LabelTemp = nullptr;    // "T. RID.": over the reducer's reading
    QLabel* LabTempMot = nullptr;   // the reducer temperature
    QLabel* LabelTempMot = nullptr; // "T. GAS.": over the gas reading
    QLabel* LabTemp = nullptr;      // the gas temperature
    QLabel* LabelAdattaGas = nullptr;
    QLabel* LabAdattaGas = nullptr;
    plat::PictureButton* ImageAdataGas = nullptr;
    QLabel* LabelLedExtraInj = nullptr;
    plat::PictureButton* ImageExtraInj = nullptr;
    QLabel* LabelCutoff = nullptr;
    plat::PictureButton* ImageCutoff = nullptr;
    QLabel* LabelDiagnosi = nullptr;
    plat::Shape* ImageDiagnosiOn = nullptr;
    plat::Shape* ImageDiagnosiOff = nullptr;
    wkit::StatusLamps StatusLamps; // the level lamps, the diagnosis lamp

    // ---- State ----------------------------------------------------------------------
    // The live tick's read: the timer started again right after it; whether
    // the readings are current.
    wkit::LiveTick tickRead_{wkit::TimerRestart::AfterRead, wkit::SecondBank::WhenCarried};
    // The last frame's values (kept while no frame comes: the sequence
    // conditions and the fuel switch read them) and what the trackers found.
    dm::TLiveValues LiveValues;
    cfglive::BarState LiveBarState;
    cfglive::MapKTracker MapKTracking;
    cfglive::MapTracker EmissionTracking;
    cfglive::MapTracker FilterTracking;
    cfglive::TemperatureTracker TempGasTracking;
    cfglive::TemperatureTracker TempRidTracking;
    cfglive::PressureTracker PressDiffTracking;
    cfglive::PressureTracker PressCollTracking;
    cfglive::VariatorTracker VariatorTracking;
    // OBD block 8 as last read, and how many bytes the library reported.
    std::array<std::uint8_t, cfglive::kObdBlockSize> ObdBlock{};
    int ObdBlockLength = 0;

    void showLiveBar();
    void showBarChanges(const cfglive::BarChanges& changes);
    void trackActivePage();
    // No frame comes: the operating point leaves the maps and the tables, and
    // the absolute-pressure correction reads as missing.
    void dropOperatingPoints();
    void showObdBlocks();
    void repaintDirty(const cfglive::Repaint& dirty);
    QWidget* trackedGrid(cfglive::Grid grid) const;
    // The main window's record of an extra injection, or the bar's own.
    bool& extraInjectionSeen();

    TFormConfig& form_;
    bool ownExtraInjectionSeen_ = false;
};
