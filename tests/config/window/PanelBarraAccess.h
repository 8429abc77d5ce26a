#pragma once
// The live bar's widgets and state as the tests read and set them: the bar
// keeps them to itself, the pages ask it through its methods.
#include "config/window/FormConfig.h"
#include "config/window/PanelBarra.h"

struct TPanelBarra::TestAccess {
    explicit TestAccess(TPanelBarra& b)
        : ImageCommutatore(b.ImageCommutatore), LabelBenzina(b.LabelBenzina), LabGiri(b.LabGiri), LabApMot(b.LabApMot),
          LabApMot2(b.LabApMot2), LabApMotBenz(b.LabApMotBenz), LabApMot2Benz(b.LabApMot2Benz),
          ImageLambda1(b.ImageLambda1), LabLambda(b.LabLambda), ImageLambda2(b.ImageLambda2), LabLambda2(b.LabLambda2),
          LabelPress(b.LabelPress), LabPressione(b.LabPressione), LabPressioneColl(b.LabPressioneColl),
          LabTempMot(b.LabTempMot), LabTemp(b.LabTemp), LabAdattaGas(b.LabAdattaGas), ImageAdataGas(b.ImageAdataGas),
          ImageExtraInj(b.ImageExtraInj), ImageCutoff(b.ImageCutoff), ImageDiagnosiOn(b.ImageDiagnosiOn),
          ImageDiagnosiOff(b.ImageDiagnosiOff), StatusLamps(b.StatusLamps), LiveValues(b.LiveValues),
          MapKTracking(b.MapKTracking), EmissionTracking(b.EmissionTracking), TempRidTracking(b.TempRidTracking),
          PressDiffTracking(b.PressDiffTracking), ObdBlockLength(b.ObdBlockLength)
    {}

    plat::PictureButton* ImageCommutatore;
    QLabel* LabelBenzina;
    QLabel* LabGiri;
    QLabel* LabApMot;
    QLabel* LabApMot2;
    QLabel* LabApMotBenz;
    QLabel* LabApMot2Benz;
    plat::PictureButton* ImageLambda1;
    QLabel* LabLambda;
    plat::PictureButton* ImageLambda2;
    QLabel* LabLambda2;
    QLabel* LabelPress;
    QLabel* LabPressione;
    QLabel* LabPressioneColl;
    QLabel* LabTempMot;
    QLabel* LabTemp;
    QLabel* LabAdattaGas;
    plat::PictureButton* ImageAdataGas;
    plat::PictureButton* ImageExtraInj;
    plat::PictureButton* ImageCutoff;
    plat::Shape* ImageDiagnosiOn;
    plat::Shape* ImageDiagnosiOff;
    wkit::StatusLamps& StatusLamps;
    // The last frame's values: the tests set them as a frame would.
    dm::TLiveValues& LiveValues;
    const cfglive::MapKTracker& MapKTracking;
    const cfglive::MapTracker& EmissionTracking;
    const cfglive::TemperatureTracker& TempRidTracking;
    const cfglive::PressureTracker& PressDiffTracking;
    const int& ObdBlockLength;
};

namespace bartest {

// The window's live bar as the tests see it.
inline TPanelBarra::TestAccess Bar(TFormConfig& w) { return TPanelBarra::TestAccess(*w.PanelBarra); }

} // namespace bartest
