// The live view window's recording: the panel of recording buttons, starting
// and stopping a recording, and saving it under a name the user picks.

#include "FormVisualizza.h"

#include "datamodule/core/iodata.h"
#include "live/acquisition/AcquisitionRecorder.h"
#include "windowkit/WindowText.h"

#include "plat/Desktop.h"
#include "plat/PictureButton.h"
#include "plat/Prompts.h"
#include "plat/Services.h"
#include "plat/Shape.h"

#include <QLabel>

#include <initializer_list>

void TFormVisualizza::LabelAcquisizioniClick()
{
    // The panel shape's visibility decides the toggle: all seven controls show or hide together.
    const bool show = ShapeAcquisizioni->isHidden();
    for (QWidget* w : std::initializer_list<QWidget*>{ShapeAcquisizioni, LabelRec, ImageRec, LabelStop, ImageStop,
                                                      LabelView, ImageView})
        w->setVisible(show);
}

// The recording is started for two probes when the data module reports a second probe, else for
// one.
void TFormVisualizza::ImageRecClick()
{
    // A recording that cannot start says why and leaves the window as it
    // was, not recording.
    if (!qz::live::RunAcquisitionStart(*recorder_, dm().HasSecondaSonda() ? 2 : 1, windowTitle(), wkit::Text))
        return;
    // While recording, only Stop is enabled. showNotRecording turns Rec and View back on.
    ImageStop->setEnabled(true);
    ImageRec->setEnabled(false);
    ImageView->setEnabled(false);
    ShapeAcquisisciOn->show();
    // finishTick appends frames only while this flag is set.
    recording_ = true;
}

QString TFormVisualizza::askSaveName()
{
    // The dialog is filled from SaveDialogDrt, and a chosen name is stored back into it, so the
    // next dialog opens with the last name.
    plat::FileDialogRequest request;
    request.title = SaveDialogDrt.Title;
    request.initialDir = SaveDialogDrt.InitialDir;
    request.filter = SaveDialogDrt.Filter;
    request.defaultExt = SaveDialogDrt.DefaultExt;
    const QString name = plat::Desktop().fileDialogs->getSaveFileName(request);
    // An empty name (the dialog cancelled) leaves the stored name as it was.
    if (!name.isEmpty())
        SaveDialogDrt.FileName = name;
    return name;
}

void TFormVisualizza::ImageStopClick()
{
    // The recorder is stopped before the save dialog, so no frame is appended while the user picks
    // a name.
    recorder_->Stop();
    showNotRecording();
    saveRecording();
}

void TFormVisualizza::showNotRecording()
{
    ImageStop->setEnabled(false);
    ImageRec->setEnabled(true);
    ImageView->setEnabled(true);
    ShapeAcquisisciOn->hide();
    // The form is repainted at once, before the save dialog can block the event loop.
    repaint();
    recording_ = false;
}

// Both a stop and an interrupted recording end here.
void TFormVisualizza::saveRecording()
{
    // Without a temporary file there is nothing to save.
    if (!recorder_->HasUnsaved())
        return;
    // RunAcquisitionSave asks for the name through the first callback and shows each failure
    // through the second, as an error box.
    const auto outcome = qz::live::RunAcquisitionSave(
        *recorder_, [this] { return askSaveName(); },
        [this](const qz::live::TAcqResult& failed) {
            plat::CurrentPrompts().ask({windowTitle(), qz::live::AcquisitionSaveErrorText(failed, wkit::Text),
                                        plat::PromptIcon::Error, plat::PromptButtons::Ok});
        });
    // Only a cancelled save discards the recording. Other outcomes leave the recorder as
    // RunAcquisitionSave left it.
    if (outcome == qz::live::TAcqSaveOutcome::Cancelled)
        recorder_->Discard();
}

void TFormVisualizza::recordingInterrupted(const qz::live::TAcqResult& failed)
{
    // The buttons go back to not recording before the interruption message and the save dialog
    // appear.
    showNotRecording();
    qz::live::RunAcquisitionInterrupted(*recorder_, failed, windowTitle(), wkit::Text);
    saveRecording();
}
