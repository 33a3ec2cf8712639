#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <vector>

namespace veloma::server {

class Gazetteer;

// One second of a drive, as a GPS receiver reports it.
struct DriveFix
{
    double latitude = 0;
    double longitude = 0;
    QDateTime time;          // UTC
    double speedKmh = 0;
    double courseDeg = 0;    // true course, clockwise from north
};

// The demo drive through the municipality: from the fleet garage past the prefeitura and the
// hospital to the day-care centre, on the gazetteer's street paths, one fix a second from
// 2026-01-05 08:00:00 UTC. City speeds, slower at every corner; the same fixes on every run.
std::vector<DriveFix> demoDrive(const Gazetteer& places);
// The places the demo drive passes, in order.
QStringList demoDriveStops();

// The NMEA 0183 log of a drive: a $GPRMC and a $GPGGA sentence per fix, CR LF line ends.
QByteArray nmeaLog(const std::vector<DriveFix>& fixes);
// "$<body>*hh": the checksum is the XOR of the body's bytes, in upper-case hex.
QByteArray nmeaSentence(const QByteArray& body);
quint8 nmeaChecksum(const QByteArray& body);

} // namespace veloma::server
