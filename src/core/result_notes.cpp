/*
 * Builds the warnings that go with results which were computed without a fault but mean less than
 * they seem. Every note is one full sentence, and any number in it is written by formatResult with
 * the caller's decimal separator, so each channel that shows it words it the same way.
 */
#include "core/result_notes.h"

#include "core/result_format.h"

namespace limdet {

std::string negativeSlopeNote(double slope, const std::string& sep)
{
    return "Atención: la pendiente es negativa (" + formatResult(slope, kSlopePrecision, sep) +
           "): la respuesta disminuye al aumentar la cantidad adicionada, y los límites de detección y "
           "cuantificación calculados con ella no tienen sentido.";
}

std::vector<std::string> detectionNotes(const DetectionResult& result, const std::string& sep)
{
    std::vector<std::string> notes;
    // Only a strictly negative slope gets this note, and a slope of exactly 0 gets none; the slope
    // is written with the slope precision of 8 significant digits.
    if (result.slope < 0)
        notes.push_back(negativeSlopeNote(result.slope, sep));
    // This is an exact comparison, so only a standard deviation of exactly 0 triggers the note; a
    // tiny scatter that is not zero does not.
    if (result.blankSD == 0)
        notes.push_back("Atención: los blancos no muestran dispersión a la resolución de los datos (desviación "
                        "estándar 0), así que los límites por los blancos no pueden determinarse. Use los enfoques "
                        "de la desviación estándar residual de la regresión o de la ordenada al origen (Análisis de "
                        "validación).");
    return notes;
}

} // namespace limdet
