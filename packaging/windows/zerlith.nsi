; The per-user installer of zerlith.exe, for Windows XP SP3 to 11, made by make_packages.sh
; with Debian's makensis. No administrator: the program, its data folder and its uninstaller
; go to the user's own %LOCALAPPDATA%\Programs\Zerlith (FOLDERID_UserProgramFiles on Windows 7
; and later; the same place under Local Settings on XP), where the program can always write
; data\ beside itself. /S installs silently, /D=FOLDER (last, unquoted) into another folder.
; The uninstaller removes the program, its Start-menu shortcut and its uninstall key, and
; keeps data\, saying where it is; a reinstall over a kept data\ leaves it as it is.
;
; Beside the program goes zerlith-report.exe, with a shortcut of its own (导出报告): it writes
; the report histories as a table and a page into reports\, which the uninstaller keeps as it
; keeps data\.
;
; Defined by make_packages.sh: VERSION (3.1), FILE_VERSION (3.1.0.0), STAGE (the folder with
; zerlith.exe, zerlith-report.exe, README.txt and LICENSE.txt), ICON, OUTFILE.

; Without it the Chinese names become "??????" and the uninstaller misses the shortcut.
Unicode true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "Zerlith"
!define PRODUCT_TITLE "Zerlith 网站权重分析"
!define PUBLISHER "The Zerlith developers"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_TITLE}.lnk"
!define REPORT_SHORTCUT "$SMPROGRAMS\${PRODUCT_TITLE} 导出报告.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT_TITLE} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A reinstall goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zerlith.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT_TITLE} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Copyright © 2026 ${PUBLISHER} (MIT License)"

Section
  SetOutPath "$INSTDIR"
  File "${STAGE}/zerlith.exe"
  File "${STAGE}/zerlith-report.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  ; The program never makes data\ itself; an existing one, with its files, stays as it is.
  CreateDirectory "$INSTDIR\data"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut's working folder is the output folder set above: the install folder.
  CreateShortcut "${SHORTCUT}" "$INSTDIR\zerlith.exe" "" "$INSTDIR\zerlith.exe" 0
  ; A console program: its window starts minimised while it writes and opens the page.
  CreateShortcut "${REPORT_SHORTCUT}" "$INSTDIR\zerlith-report.exe" "" "$INSTDIR\zerlith.exe" 0 \
    SW_SHOWMINIMIZED

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_TITLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zerlith.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The program's files in KB, without data\ (/G=0: no subfolders).
  ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\zerlith.exe"
  Delete "$INSTDIR\zerlith-report.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "${SHORTCUT}"
  Delete "${REPORT_SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; data\ and reports\ go only when they are empty, and the install folder only when nothing
  ; is left in it.
  RMDir "$INSTDIR\data"
  RMDir "$INSTDIR\reports"
  RMDir "$INSTDIR"
  IfFileExists "$INSTDIR\data\*.*" 0 done
    DetailPrint "数据保留在 $INSTDIR\data"
    MessageBox MB_OK|MB_ICONINFORMATION "程序已卸载。您的数据（域名列表、两份报告和延时设置）保留在：$\r$\n$\r$\n$INSTDIR\data$\r$\n$\r$\n重新安装到同一文件夹即可继续使用；不再需要时，可以删除这个文件夹。" /SD IDOK
  done:
SectionEnd
