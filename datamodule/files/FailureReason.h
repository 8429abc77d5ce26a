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

// What the check of a configuration file finds (ConfigCheck.h), and why a
// built-in default set cannot be read.
// "Il file è vuoto."
inline constexpr int kReasonFileEmpty = 820;
// "Il file non contiene testo: non è un file di configurazione."
inline constexpr int kReasonFileNotText = 821;
// "Il file è troncato a metà di una riga."
inline constexpr int kReasonFileCutInALine = 822;
// "Il testo del file non ha la forma di una configurazione."
inline constexpr int kReasonFileNotIni = 823;
// "Nel file mancano le opzioni principali della configurazione."
inline constexpr int kReasonFileNoOptions = 824;
// "Il file è danneggiato: i dati cifrati sono incompleti o alterati."
inline constexpr int kReasonFileContainerBroken = 825;
// "Il programma non contiene i dati predefiniti richiesti."
inline constexpr int kReasonSetMissing = 826;
// "I dati predefiniti del programma sono danneggiati."
inline constexpr int kReasonSetDamaged = 827;

// The link and the ECU's items.
// "Il collegamento con la centralina si è interrotto."
inline constexpr int kReasonLinkLost = 830;
// "La centralina ha rifiutato un dato."
inline constexpr int kReasonItemRefused = 831;
// "La centralina non risponde."
inline constexpr int kReasonNoAnswer = 832;

// Firmware files and images.
// "Il file non è un file firmware."
inline constexpr int kReasonNotFirmware = 840;
// "Il file firmware è danneggiato."
inline constexpr int kReasonFirmwareDamaged = 841;
// "Un record del file firmware è danneggiato."
inline constexpr int kReasonRecordDamaged = 842;
// "Un record del file firmware ha la somma di controllo errata."
inline constexpr int kReasonRecordChecksum = 843;
// "Il file firmware non contiene dati."
inline constexpr int kReasonFirmwareNoData = 844;
// "I record del file firmware non sono nell'ordine previsto."
inline constexpr int kReasonRecordsOutOfOrder = 845;
// "Il file firmware è troncato: mancano dei record."
inline constexpr int kReasonFirmwareCutShort = 846;
// "Il file firmware contiene dati fuori dalla memoria della centralina."
inline constexpr int kReasonOutsideMemory = 847;
// "Il file firmware scrive due volte lo stesso indirizzo."
inline constexpr int kReasonAddressTwice = 848;
// "Mancano o sono danneggiate le informazioni sul firmware contenute nel file."
inline constexpr int kReasonFirmwareInfo = 849;
// "Il file è per un altro tipo di centralina."
inline constexpr int kReasonOtherEcuType = 850;
// "Il firmware non è adatto alla versione hardware della centralina."
inline constexpr int kReasonHardwareVariant = 851;
// "La versione del firmware è troppo vecchia per questa centralina."
inline constexpr int kReasonFirmwareTooOld = 852;
// "Il firmware richiede una versione più recente di questo programma."
inline constexpr int kReasonProgramTooOld = 853;
// "Questo programma non può programmare questa centralina."
inline constexpr int kReasonEcuNotProgrammable = 854;

// A recording's own reasons (live/acquisition).
// "Nella cartella non resta un nome libero per il file temporaneo."
inline constexpr int kReasonNoFreeTempName = 870;
// "Non ci sono dati acquisiti da salvare."
inline constexpr int kReasonNothingRecorded = 871;
// "Una parte dei dati acquisiti non è stata scritta."
inline constexpr int kReasonRecordingLostData = 872;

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
