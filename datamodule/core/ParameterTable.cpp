#include "ParameterTable.h"

#include "ItemCatalogue.h"
#include "ItemCodes.h"
#include "SensorTables.h"

#include <array>
#include <cmath>

namespace dm {

namespace {

// What only the table knows: which element, and its texts. Kind, limits and
// digits follow from the catalogue and the code's scale.
struct Entry {
    std::int32_t code;
    int index;
    int caption;
    int unit;
};

// Text numbers of the units.
constexpr int kVolts = 85;   // "V"
constexpr int kDegrees = 86; // "°C"
constexpr int kSeconds = 87; // "s"
constexpr int kRpm = 89;     // "rpm"
constexpr int kMs = 90;      // "ms"

constexpr Entry kEntries[] = {
    // Configurazione: the configured injector (hidden holders).
    {kInjectorPairCode, 1, 0, 0},
    // Commutazione.
    {kSwitchRpmCode, -1, 116, kRpm},              // "Soglia giri per commutazione"
    {kSwitchReducerTempCode, -1, 120, kDegrees},  // "Temperatura riduttore per commutazione"
    {kSwitchGasTempCode, -1, 740, kDegrees},      // "Temperatura gas per commutazione"
    {kWarmEngineDelayLowCode, -1, 117, kSeconds}, // "Ritardo commutazione a motore caldo"
    // Sensori.
    {kLambdaTypeCode, -1, 380, 0},              // "Tipo sonda Lambda anteriore"
    {kLambdaReferenceCode, -1, 741, kVolts},    // "Riferimento sonda lambda"
    {kSecondBankCode, -1, 348, 0},              // "Correttore seconda bancata"
    {kPetrolReturnTimeCode, -1, 136, kSeconds}, // "Tempo di bassa pressione per ricommutazione"
    // Mappa.
    {kLeaningCode, -1, 328, 0}, // "Smagrimento su Mazda™"
    // Correzioni.
    {kPetrolStabilisationCode, -1, 498, 0},    // "Numero iniettate di stabilizzazione"
    {kCutoffReturnLeaningCode, -1, 580, 0},    // "Correzione  gas"
    {kCutoffReturnInjectionsCode, -1, 581, 0}, // "Numero iniettate"
    // Adattività OBD.
    {kObdProtocolCode, -1, 674, 0}, // "Tipo connessione OBD"
    // Emissioni.
    {kOverlapTimeCode, -1, 0, kSeconds},
    {kPrimingTimeCode, -1, 0, 0},
    {kEmulationHighCode, -1, 129, kVolts}, // "Livello alto di emulazione"
    {kEmulationLowCode, -1, 130, kVolts},  // "Livello basso di emulazione"
    {kRearEmulationCode, 0, 0, 0},
    {kRearEmulationCode, 1, 0, 0},
    {kEmulationDelayLowCode, -1, 221, 0}, // "Ritardo per attivazione emulazione"
    // Taratura.
    {kCalibrationRpmCode, -1, 162, kRpm},      // "Giri per autotaratura"
    {kCalibrationTempCode, -1, 158, kDegrees}, // "Temperatura riduttore per autotaratura"
    // Iniezione.
    {kMaxCurrentTimesCode, 0, 145, kMs},    // "Tempo massima corrente"
    {kMaxCurrentTimesCode, 1, 147, kMs},    // "Tempo di ricircolo"
    {kHoldingFrequencyCode, -1, 148, 0},    // "Impedenza iniettori"
    {kHoldingCurrentCode, -1, 150, 0},      // "Corrente di mantenimento"
    {kInjectorParameterCode, -1, 704, kMs}, // "Parametro iniettore"
    {kExtraInjPetrolMaxCode, -1, 307, kMs}, // "Tempo massimo extrainiettate benzina"
    {kExtraInjTimesCode, 0, 353, kMs},      // "extrainj."
    {kExtraInjTimesCode, 1, 354, kMs},      // "extrainj."
    // Iniezione+ (never shown).
    {kSafetyTimeCode, -1, 151, 0},      // "Safety time"
    {kSwitchPetrolMaxCode, -1, 161, 0}, // "Tinj benzina massimo per cambio gas"
    {kCutoffMaxCurrentCode, -1, 0, 0},
    {kHoldingPercentCode, -1, 149, 0},      // "Val. perc. corrente di mantenimento"
    {kSafeDelayCode, -1, 155, 0},           // "Ritardo minimo di sicurezza"
    {kContinuousInjectionCode, -1, 317, 0}, // "Tempo di inj. continua per retropassaggio"
    {kCalibrationShiftCode, -1, 160, 0},    // "Spostamento dal t. inj. benzina nom."
    {kCalibrationParamsCode, 0, 0, 0},
    {kCalibrationParamsCode, 1, 0, 0},
    {kCalibrationParamsCode, 2, 0, 0},
    {kExtraInjTimesCode, 2, 306, 0}, // "Tempo minimo apertura extrainiettate"
    // Dati di test (never shown).
    {kForcedRichCode, -1, 225, 0}, // "Opzioni sonda fredda"
    {kTestWordCode, -1, 0, 0},
    {kTestByteCode, -1, 0, 0},
    {kTestTimeCode, -1, 0, 0},
};

constexpr std::size_t kCount = std::size(kEntries);

// The scale of the code's element, when the by-code accessors know it.
std::optional<Scale> scaleOf(std::int32_t code, int index)
{
    const CodeDef* def = FindValueCode(code);
    if (!def)
        def = FindElementCode(code);
    if (!def)
        return std::nullopt;
    return ElementScale(*def, index < 0 ? 0 : index);
}

ParamKind kindOf(std::int32_t code, int index)
{
    if (const auto field = FindBitField(code))
        return field->width == 1 ? ParamKind::Flag : ParamKind::Integer;
    const auto scale = scaleOf(code, index);
    if (!scale)
        return ParamKind::Integer;
    switch (*scale) {
    case Scale::Volts:
    case Scale::X002:
    case Scale::X01:
    case Scale::Inverse128: return ParamKind::Decimal;
    case Scale::Ms: return ParamKind::Time;
    case Scale::Tgas:
    case Scale::Tmot: return ParamKind::Temperature;
    case Scale::LambdaList:
    case Scale::CylinderList: return ParamKind::List;
    default: return ParamKind::Integer;
    }
}

Parameter describe(const Entry& e)
{
    const ItemDef* item = FindItem(ItemNumber(e.code));
    const int element = e.index < 0 ? 0 : e.index;
    Parameter p{e.code, e.index, e.caption, e.unit, kindOf(e.code, e.index), {}, 0};
    p.raw = ElementRawLimits(item ? item->code : e.code, element);
    // The step depends neither on the time base nor on the sensor tables.
    if (const auto range = p.Range(1, SensorTables{}); range && range->step < 1)
        p.decimals = static_cast<int>(std::ceil(-std::log10(range->step) - 1e-9));
    return p;
}

const std::array<Parameter, kCount>& table()
{
    static const std::array<Parameter, kCount> parameters = [] {
        std::array<Parameter, kCount> out{};
        for (std::size_t i = 0; i < kCount; ++i)
            out[i] = describe(kEntries[i]);
        return out;
    }();
    return parameters;
}

} // namespace

std::span<const Parameter> Parameters() { return table(); }

const Parameter* FindParameter(std::int32_t code, int index)
{
    for (const Parameter& p : table())
        if (p.code == code && p.index == index)
            return &p;
    return nullptr;
}

} // namespace dm
