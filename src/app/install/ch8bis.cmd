@echo off
rem Starts ch8bis from its own folder, where it keeps its register.
cd /d "%~dp0"
start "" ch8bis.exe
