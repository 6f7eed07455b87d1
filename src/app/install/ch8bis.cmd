@echo off
rem Starts ch8bis; its register goes to the Bollettini folder in Documenti.
start "" "%~dp0ch8bis.exe"
