#pragma once
// Why something failed, said twice: a text of the string table, which a box
// shows in the user's language, and the system's own words (the file, the
// system's error text), which go to the log only. Every reason a box can
// carry has its number here, and ReasonTexts() lists them all.
#include <QString>
#include <functional>
#include <span>

namespace qz::files {

// The text of a string number in the current language.
using TTextSource = std::function<QString(int number)>;

struct TReason {
    TReason() = default;
    TReason(int text, QString detail) : Text(text), Detail(std::move(detail)) {}
    int Text = 0;   // the string number the user reads; 0: no reason to show
    QString Detail; // the system's words, for the log
    bool Empty() const { return Text == 0; }
};

// The system's reasons: what a file or folder operation met.
inline constexpr int kReasonDiskFull = 810;       // "Spazio esaurito sul disco."
inline constexpr int kReasonReadOnly = 811;       // "Il disco è protetto dalla scrittura."
inline constexpr int kReasonNoPermission = 812;   // "Accesso negato al file o alla cartella."
inline constexpr int kReasonNotFound = 813;       // "Il file o la cartella non esiste."
inline constexpr int kReasonFolderInTheWay = 814; // "Esiste già una cartella con questo nome."
inline constexpr int kReasonDiskError = 815;      // "Errore di lettura o scrittura del disco."
inline constexpr int kReasonTooLarge = 816;       // "Il file è troppo grande."
inline constexpr int kReasonNameTooLong = 817;    // "Il nome del file è troppo lungo."
inline constexpr int kReasonFileInTheWay = 818;   // "Esiste già un file con il nome della cartella."
inline constexpr int kReasonSystem = 819;         // "Il sistema ha rifiutato l'operazione sul file."

// A recording's own reasons (live/acquisition).
inline constexpr int kReasonNoFreeTempName = 870;  // "Nella cartella non resta un nome libero per il file temporaneo."
inline constexpr int kReasonNothingRecorded = 871; // "Non ci sono dati acquisiti da salvare."
inline constexpr int kReasonRecordingLostData = 872; // "Una parte dei dati acquisiti non è stata scritta."

// The reason of a system error number (errno: ENOSPC, EROFS, EACCES, ...);
// detail goes to the log as it stands.
TReason SystemReason(int errorNumber, QString detail);

// Every string number a reason can carry, for the tests of the string tables.
std::span<const int> ReasonTexts();

// The reason as the user reads it: its text from texts (the program's own
// Italian text when texts is empty or answers nothing); empty without a
// reason.
QString ReasonText(const TReason& reason, const TTextSource& texts);

} // namespace qz::files
