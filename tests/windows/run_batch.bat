@echo off
rem Runs a program from a batch file, as a sysop's job does, with the
rem arguments the batch file is given:
rem
rem   run_batch.bat PROGRAM [ARGS...]
rem
rem PROGRAM is a path of the Unix side under Wine (its drive Z: is /). The
rem arguments reach the program as cmd.exe passes them on, quotes and all.
set program=%~1
set program=Z:%program:/=\%
"%program%" %2 %3 %4 %5 %6 %7 %8 %9
exit /b %errorlevel%
