// libOrvane3.so: its code lives in the engine's parts; this unit only names the library.
// The export list is engine/server/Orvane3.exports.
