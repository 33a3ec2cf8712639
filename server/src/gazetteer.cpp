/*
 * Holds a fixed list of demo places and answers text and coordinate look-ups against it. find
 * compares typed text with names and aliases through normalized(), which strips accents,
 * lowercases and turns punctuation into single spaces, so both sides compare in the same form.
 * nearest scans every place with haversineKm, while roadKm and path build distance estimates and
 * two-leg trails from the same coordinates. Look-ups return pointers into m_places, so they stay
 * valid only while the answering Gazetteer lives and its list is unchanged.
 */
#include "gazetteer.h"

#include <QRegularExpression>

#include <cmath>

namespace veloma::server {

Gazetteer Gazetteer::demo()
{
    Gazetteer g;
    // Each entry is name, district, latitude, longitude and aliases. find walks them in this
    // order, so when two places share a normalized name or alias, the earlier one wins.
    g.m_places = {
        {"Prefeitura Municipal", "Centro", -22.7512, -47.3321, {"Prefeitura", "Paco Municipal"}},
        {"Garagem Municipal", "Vila Operaria", -22.7588, -47.3415, {"Garagem", "Patio da Frota"}},
        {"Hospital Municipal Santa Rita", "Jardim Primavera", -22.7431, -47.3248, {"Hospital", "Hospital Municipal"}},
        {"UBS Centro", "Centro", -22.7535, -47.3290, {}},
        {"UBS Jardim America", "Jardim America", -22.7650, -47.3180, {}},
        {"UBS Vila Nova", "Vila Nova", -22.7362, -47.3475, {}},
        {"Escola Municipal Monteiro Lobato", "Jardim America", -22.7668, -47.3221, {"Escola Monteiro Lobato"}},
        {"Escola Municipal Cecilia Meireles", "Vila Nova", -22.7379, -47.3512, {"Escola Cecilia Meireles"}},
        {"CEMEI Pequeno Principe", "Parque das Arvores", -22.7455, -47.3102, {"Creche Pequeno Principe"}},
        {"Secretaria de Obras", "Vila Operaria", -22.7601, -47.3388, {"Obras"}},
        {"Secretaria de Educacao", "Centro", -22.7498, -47.3350, {"Educacao"}},
        {"Secretaria de Saude", "Centro", -22.7521, -47.3267, {"Saude"}},
        {"Secretaria de Assistencia Social", "Centro", -22.7545, -47.3339, {"Assistencia Social", "CRAS Centro"}},
        {"Rodoviaria", "Centro", -22.7560, -47.3301, {"Terminal Rodoviario"}},
        {"Ginasio Municipal de Esportes", "Parque das Arvores", -22.7472, -47.3150, {"Ginasio"}},
        {"Estacao de Tratamento de Agua", "Recanto das Aguas", -22.7801, -47.3356, {"ETA"}},
        {"Distrito Industrial", "Distrito Industrial", -22.7702, -47.3604, {}},
        {"Aterro Sanitario", "Estrada do Aterro", -22.7905, -47.3702, {"Aterro"}},
        {"Cemiterio Municipal", "Vila Esperanca", -22.7405, -47.3380, {"Cemiterio"}},
        {"Bairro dos Pires", "Zona Rural", -22.7150, -47.3850, {"Pires"}},
        {"Bairro do Tanquinho", "Zona Rural", -22.8050, -47.2950, {"Tanquinho"}},
        {"Posto Central", "Centro", -22.7578, -47.3255, {}},
        {"Forum", "Centro", -22.7503, -47.3305, {"Forum da Comarca"}},
        {"Camara Municipal", "Centro", -22.7519, -47.3340, {"Camara"}},
        {"Distrito de Sao Bento do Ipe", "Sao Bento", -22.6650, -47.4180, {"Sao Bento", "Distrito de Sao Bento"}},
        {"Escola Rural Sitio Grande", "Sitio Grande", -22.8420, -47.2510, {"Sitio Grande"}},
        {"Represa do Ipe", "Zona Rural", -22.6980, -47.2620, {"Represa"}},
        {"Hospital Regional", "Rodovia SP-101", -22.9010, -47.1200, {"Hospital Regional de Referencia"}},
        {"Polo Regional de Ensino", "Rodovia SP-101", -22.8650, -47.5100, {"Diretoria Regional de Ensino"}},
    };
    return g;
}

QString Gazetteer::normalized(const QString& text)
{
    // Form D splits an accented letter into its base letter plus a combining mark. Dropping the
    // non-spacing marks below therefore turns "Saúde" into "saude".
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Any other character, punctuation included, becomes a space, and simplified() trims and
        // collapses the runs. For example, "Forum-da  Comarca" gives "forum da comarca".
        out.append(c.isLetterOrNumber() ? c.toLower() : QChar(u' '));
    }
    return out.simplified();
}

const Place* Gazetteer::find(const QString& text) const
{
    const QString needle = normalized(text);
    // An empty needle is contained in every name and would make the substring pass match
    // everything, so text without letters or digits is refused here.
    if (needle.isEmpty())
        return nullptr;
    // First pass: exact equality with the name or any alias. Every candidate is normalized again
    // on each call.
    for (const Place& p : m_places) {
        if (normalized(p.name) == needle)
            return &p;
        for (const QString& a : p.aliases) {
            if (normalized(a) == needle)
                return &p;
        }
    }
    // "Prefeitura Municipal, Centro" (a reverse look-up's text) names the prefeitura.
    const Place* best = nullptr;
    qsizetype bestLen = 0;
    // Padding both sides with spaces limits the test to whole words. The padded text " ubs centro
    // x " contains " ubs centro ", but " centro " never matches inside "centrosul".
    const QString padded = QLatin1Char(' ') + needle + QLatin1Char(' ');
    for (const Place& p : m_places) {
        QStringList names = p.aliases;
        names.prepend(p.name);
        for (const QString& n : names) {
            const QString nn = normalized(n);
            // Only a strictly longer match replaces the best, so the most specific name wins and
            // ties keep the first place listed. "Hospital Municipal Santa Rita, Jardim Primavera"
            // matches the 18-character alias "hospital municipal" and the 29-character name, and
            // the name is kept.
            if (nn.size() > bestLen && padded.contains(QLatin1Char(' ') + nn + QLatin1Char(' '))) {
                best = &p;
                bestLen = nn.size();
            }
        }
    }
    if (best)
        return best;
    // Fragments shorter than three characters, such as "ub", are too vague for the substring pass
    // and give no answer.
    if (needle.size() < 3)
        return nullptr;
    // Last pass: the needle as a substring of a place name, with aliases not searched. A second
    // hit makes the text ambiguous, and nullptr is returned.
    const Place* only = nullptr;
    for (const Place& p : m_places) {
        if (normalized(p.name).contains(needle)) {
            if (only)
                return nullptr;
            only = &p;
        }
    }
    return only;
}

const Place* Gazetteer::nearest(double latitude, double longitude, double maxKm, double* distanceKm) const
{
    const Place* best = nullptr;
    // Starting the best distance at maxKm turns it into the search radius. Because the test is
    // `<=`, a later place at exactly the same distance replaces an earlier one.
    double bestKm = maxKm;
    for (const Place& p : m_places) {
        const double km = haversineKm(latitude, longitude, p.latitude, p.longitude);
        if (km <= bestKm) {
            best = &p;
            bestKm = km;
        }
    }
    // distanceKm is an optional output, written only when some place lies within the radius.
    if (best && distanceKm)
        *distanceKm = bestKm;
    return best;
}

double Gazetteer::haversineKm(double lat1, double lng1, double lat2, double lng2)
{
    // Mean Earth radius in kilometres, so the result is a great-circle distance in km.
    constexpr double R = 6371.0088;
    const double toRad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * toRad;
    const double dLng = (lng2 - lng1) * toRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat1 * toRad) * std::cos(lat2 * toRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push sqrt(a) slightly above 1 for nearly antipodal points. Clamping keeps asin
    // inside its domain instead of returning NaN.
    return 2 * R * std::asin(std::min(1.0, std::sqrt(a)));
}

double Gazetteer::roadKm(const Place& a, const Place& b)
{
    return haversineKm(a.latitude, a.longitude, b.latitude, b.longitude) * kRoadFactor;
}

std::vector<QPointF> Gazetteer::path(const Place& a, const Place& b, int points)
{
    // x = longitude, y = latitude; the corner sits where the first leg (north-south) meets the second.
    const QPointF start(a.longitude, a.latitude);
    // The corner shares a's longitude and b's latitude, so the first leg changes only latitude and
    // the second only longitude. Leg lengths are in degrees, not km.
    const QPointF corner(a.longitude, b.latitude);
    const QPointF end(b.longitude, b.latitude);
    const double leg1 = std::abs(corner.y() - start.y());
    const double leg2 = std::abs(end.x() - corner.x());
    const double total = leg1 + leg2;
    std::vector<QPointF> out;
    // Fewer than two points are raised to two (start and end), which also keeps the division by
    // points - 1 away from zero.
    points = std::max(points, 2);
    for (int i = 0; i < points; ++i) {
        // Points are spaced evenly over the combined length. With points = 5 and both legs 0.02, t
        // runs 0, 0.01, 0.02, 0.03, 0.04: the first three lie on leg one (0.02 is the corner) and
        // the last equals the end.
        const double t = total > 0 ? total * i / (points - 1) : 0;
        // When a and b coincide, total is 0 and every point is the end. When both share a
        // latitude, leg1 is 0 and every point lies on the second leg.
        if (t <= leg1 && leg1 > 0)
            out.push_back(start + (corner - start) * (t / leg1));
        else if (leg2 > 0)
            out.push_back(corner + (end - corner) * ((t - leg1) / leg2));
        else
            out.push_back(end);
    }
    return out;
}

} // namespace veloma::server
