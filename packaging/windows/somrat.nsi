; The installer of Сомрат for 64-bit Windows, made by scripts/windows:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.10.1 -DSTAGE=<folder> -DOUTFILE=<file> somrat.nsi
; STAGE holds what is installed (the programs, their libraries and plugins, the data files) and
; files.nsh, the list of those files for the uninstaller. The uninstaller removes only them: the
; user's database, list.ini, the backups and Temp stay where the program made them.
; A 64-bit installer (the program is one, and 64-bit Wine runs it without a 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Сомрат"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Somrat"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "somrat.ico"
!define MUI_UNICON "somrat.ico"
; No "run the program" box on the last page: started from the installer it would run with the
; administrator's rights, find Program Files writable and keep the user's data there.
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Программа работает только в 64-разрядной Windows."
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Сомрат"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\program\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start menu of all users: the program and its manual.
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\somrat.exe" "" "$INSTDIR\somrat.exe" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Руководство пользователя.lnk" "$INSTDIR\Сомрат - Руководство пользователя.html"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Удалить ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\somrat.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Руководство пользователя.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Удалить ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  ; Only the installed files; folders go when nothing else is left in them.
  !include "${STAGE}\files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
