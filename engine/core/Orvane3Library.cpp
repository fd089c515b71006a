// libOrvane3.so: its code lives in the engine's parts; this unit only names the library.
// The export list is engine/core/Orvane3.exports.
