#include "velmorctl/CommandTable.h"

// Each command lives in a source file of its own.
const std::vector<Command> Commands = {
    {"ports", "ports [--dos-names]     the serial ports present, as the program names them", RunPorts},
    {"find", "find [--csv]            look for a transmitter on every port, at both speeds", RunFind},
    {"new", "new [--force] FILE      write a work file holding the creation defaults", RunNew},
    {"show", "show FILE               load a work file and print its lines", RunShow},
    {"download", "download FILE           read the transmitter's configuration into a work file", RunDownload},
    {"upload", "upload FILE             write a work file's configuration into the transmitter", RunUpload},
    {"defaults", "defaults FILE           restore the factory settings and read them back", RunDefaults},
    {"output", "output FILE VALUE       set the output by hand (manual mode)", RunOutput},
    {"auto", "auto FILE               return the output to automatic mode", RunAuto},
    {"pv", "pv FILE [--count N]     poll the process value", RunPv},
    {"diff", "diff FILE [--against F] the differences between the transmitter (or F) and a work file", RunDiff},
    {"report", "report FILE -o PDF      the work file's configuration as a PDF document", RunReport, true},
    {"history", "history [TAG] [--since DATE] [--csv]   the device register's events, newest first", RunHistory},
    {"certificate", "certificate EVENT-ID -o PDF   the certificate of a loop check in the register", RunCertificate, true},
};
