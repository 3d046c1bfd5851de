{ TavinSound from Delphi and Free Pascal: the 44 exports as the library declares them, and a
  small class over them (TTavinSoundCard, TTavinVirtualDevice, TavinPlaybackDevices). A device
  is picked by a text found in its endpoint identifier (letter case ignored).

    Card := TTavinSoundCard.Open(TavinPlaybackDevices[0].Identifier, 'b36eb598', '');
    try
      Card.MasterVolume := 50;     // percent
      Card.Bass := 3.5;            // decibels
      Card.MicBoost := True;
    finally
      Card.Free;                   // closes, writing back what the card held at open
    end;

  On Windows the functions come from TavinSound.dll (the 32-bit DLL's are stdcall; 64-bit
  Windows has one convention), elsewhere from libtavinsound.so, which then uses the platform's
  one C convention as well. The library keeps one sound card and one virtual device per
  process: make one call at a time. }
unit TavinSound;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
{$IF DEFINED(CPU386) AND NOT DEFINED(MSWINDOWS)}
  {$MESSAGE ERROR 'outside Windows the 32-bit x86 library uses the C convention, not stdcall'}
{$IFEND}

interface

uses
  SysUtils;

const
  TavinSoundLibrary = {$IFDEF MSWINDOWS}'TavinSound.dll'{$ELSE}'tavinsound'{$ENDIF};

  { Written by the accessors through their Status argument, returned by GetEQRange. }
  StatusOk = 0;
  StatusNoControl = 1; { the control was not found when its device was opened }
  StatusFailed = 2;    { the sound system refused the call on the control }
  StatusNotOpen = 3;   { no device is open }

  { Name and identifier buffers: the library writes at most 254 bytes and the terminator. }
  NameBufferSize = 255;

type
  TTavinName = array[0..NameBufferSize - 1] of AnsiChar;

{ The functions exactly as exported. }
function GetMasterVolume(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMasterVolume';
function SetMasterVolume(Percent: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetMasterVolume';
function GetVirtualVolume(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetVirtualVolume';
function SetVirtualVolume(Percent: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetVirtualVolume';
function GetMicRecordVolume(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMicRecordVolume';
function SetMicRecordVolume(Percent: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetMicRecordVolume';
function GetLineRecordVolume(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetLineRecordVolume';
function SetLineRecordVolume(Percent: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetLineRecordVolume';
function GetLinePlayBack(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetLinePlayBack';
function SetLinePlayBack(Percent: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetLinePlayBack';
function GetMicPlayBack(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMicPlayBack';
function SetMicPlayBack(Percent: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetMicPlayBack';
function GetMasterMute(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMasterMute';
function SetMasterMute(Mute: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetMasterMute';
function GetVirtualMute(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetVirtualMute';
function SetVirtualMute(Mute: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetVirtualMute';
function GetLinePlayBackMute(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetLinePlayBackMute';
function SetLinePlayBackMute(Mute: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetLinePlayBackMute';
function GetMicPlayBackMute(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMicPlayBackMute';
function SetMicPlayBackMute(Mute: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetMicPlayBackMute';
function GetMicBoost(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMicBoost';
function SetMicBoost(Enabled: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetMicBoost';
function GetNoMonitor(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetNoMonitor';
function SetNoMonitor(Enabled: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetNoMonitor';
function GetBass(out Level: Double; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetBass';
function SetBass(Level: Double; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetBass';
function GetTreble(out Level: Double; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetTreble';
function SetTreble(Level: Double; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetTreble';
{ GetMidRange and SetMidRange return 1 on every path: only the status tells. }
function GetMidRange(out Level: Double; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMidRange';
function SetMidRange(Level: Double; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetMidRange';
{ Returns a status: StatusOk, StatusNoControl or StatusNotOpen. }
function GetEQRange(out Minimum, Maximum, Step: Double): Integer; stdcall; external TavinSoundLibrary name 'GetEQRange';
function GetMicSliderBoost(out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMicSliderBoost';
{ The status comes first here. }
function GetMicSliderDetails(out Status, Minimum, Maximum, Step: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetMicSliderDetails';
function SetMicSliderBoost(Level: Integer; out Status: Integer): Integer; stdcall; external TavinSoundLibrary name 'SetMicSliderBoost';
{ 0: every named device opened; else the exclusive-or of 1 (playback), 3 (microphone) and
  6 (line input) for those that did not. An empty text skips its device. }
function OpenSoundCard(PlaybackText, MicText, LineText: PAnsiChar): Integer; stdcall; external TavinSoundLibrary name 'OpenSoundCard';
{ Writes back every saved setting first when the low byte of Restore is not zero. }
function CloseSoundCard(Restore: Integer): Integer; stdcall; external TavinSoundLibrary name 'CloseSoundCard';
function OpenDefaultDevices: Integer; stdcall; external TavinSoundLibrary name 'OpenDefaultDevices';
{ Playback, line input, microphone: a buffer whose device has no name is not written. }
procedure GetDeviceNames(var PlaybackName, LineName, MicName: TTavinName); stdcall; external TavinSoundLibrary name 'GetDeviceNames';
function GetNumberPlayDevices(out Count: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetNumberPlayDevices';
function GetNumberRecordDevices(out Count: Integer): Integer; stdcall; external TavinSoundLibrary name 'GetNumberRecordDevices';
function GetPlayBackDevice(Index: Cardinal; var Name, Identifier: TTavinName): Integer; stdcall; external TavinSoundLibrary name 'GetPlayBackDevice';
function GetRecordDevice(Index: Cardinal; var Name, Identifier: TTavinName): Integer; stdcall; external TavinSoundLibrary name 'GetRecordDevice';
function OpenVirtual_1(Text: PAnsiChar): Integer; stdcall; external TavinSoundLibrary name 'OpenVirtual_1';
function CloseVirtual_1: Integer; stdcall; external TavinSoundLibrary name 'CloseVirtual_1';

type
  { A call that failed: the export, or for a control the control's name ('master', 'bass'),
    the status it reported (-1 where it reports none) and its result. }
  ETavinSound = class(Exception)
  public
    FunctionName: string;
    Status: Integer;
    ResultCode: Integer;
    constructor Create(const AFunctionName: string; AStatus, AResultCode: Integer;
      const Why: string);
  end;

  TTavinRange = record
    Minimum, Maximum, Step: Double;
  end;

  TTavinDevice = record
    Index: Integer;
    Name, Identifier: AnsiString;
  end;
  TTavinDevices = array of TTavinDevice;

  { The open sound card. Free closes it, writing back what it held at open when Restore is
    true. Reading or setting a control raises ETavinSound with the status. The library keeps
    one sound card per process: a second open while one is open raises EInvalidOpException
    (closing the first would close the second's devices). }
  TTavinSoundCard = class
  private
    FRestore: Boolean;
    FClosed: Boolean;
    function ReadVolume(Control: Integer): Integer;
    procedure WriteVolume(Control: Integer; Percent: Integer);
    function ReadSwitch(Control: Integer): Boolean;
    procedure WriteSwitch(Control: Integer; Value: Boolean);
    function ReadTone(Control: Integer): Double;
    procedure WriteTone(Control: Integer; Level: Double);
    function ReadBoostLevel: Integer;
    procedure WriteBoostLevel(Level: Integer);
    function ReadName(Device: Integer): AnsiString;
  public
    { Opens the devices whose text (a part of the endpoint identifier) is not empty; at least
      one must be given. }
    constructor Open(const Playback, Mic, Line: AnsiString; ARestore: Boolean = True);
    { The default playback device, and the default recording device as the microphone (when
      its name holds "MIC") or else as the line input. }
    constructor OpenDefaults(ARestore: Boolean = True);
    destructor Destroy; override;
    procedure Close(ARestore: Boolean);
    function EqRange: TTavinRange;
    function MicBoostRange: TTavinRange;
    property Restore: Boolean read FRestore write FRestore;
    property Closed: Boolean read FClosed;
    property MasterVolume: Integer index 0 read ReadVolume write WriteVolume;
    property MicRecordVolume: Integer index 1 read ReadVolume write WriteVolume;
    property LineRecordVolume: Integer index 2 read ReadVolume write WriteVolume;
    property LineMonitorVolume: Integer index 3 read ReadVolume write WriteVolume;
    property MicMonitorVolume: Integer index 4 read ReadVolume write WriteVolume;
    property MasterMute: Boolean index 0 read ReadSwitch write WriteSwitch;
    property LineMonitorMute: Boolean index 1 read ReadSwitch write WriteSwitch;
    property MicMonitorMute: Boolean index 2 read ReadSwitch write WriteSwitch;
    property MicBoost: Boolean index 3 read ReadSwitch write WriteSwitch;
    property NoMonitor: Boolean index 4 read ReadSwitch write WriteSwitch;
    property Bass: Double index 0 read ReadTone write WriteTone;
    property Treble: Double index 1 read ReadTone write WriteTone;
    property MidRange: Double index 2 read ReadTone write WriteTone;
    { The microphone's boost level in whole decibels (a microphone with a level, not a switch). }
    property MicBoostLevel: Integer read ReadBoostLevel write WriteBoostLevel;
    { The opened devices' names, '' for a device not opened. }
    property PlaybackName: AnsiString index 0 read ReadName;
    property LineName: AnsiString index 1 read ReadName;
    property MicName: AnsiString index 2 read ReadName;
  end;

  { A second playback endpoint's volume and mute, opened on its own. Free closes it (its
    settings are not written back). One at a time, as the sound card. }
  TTavinVirtualDevice = class
  private
    FClosed: Boolean;
    function ReadVolume: Integer;
    procedure WriteVolume(Percent: Integer);
    function ReadMute: Boolean;
    procedure WriteMute(Value: Boolean);
  public
    { Opens the playback endpoint whose identifier holds Text (not empty). }
    constructor Open(const Text: AnsiString);
    destructor Destroy; override;
    property Volume: Integer read ReadVolume write WriteVolume;
    property Mute: Boolean read ReadMute write WriteMute;
  end;

{ The active playback and recording endpoints, in the library's order. }
function TavinPlaybackDevices: TTavinDevices;
function TavinRecordingDevices: TTavinDevices;

implementation

const
  StatusNames: array[StatusOk..StatusNotOpen] of string =
    ('ok', 'no such control', 'failed', 'not open');
  VolumeControls: array[0..4] of string =
    ('master', 'mic-record', 'line-record', 'line-monitor', 'mic-monitor');
  SwitchControls: array[0..4] of string =
    ('master-mute', 'line-monitor-mute', 'mic-monitor-mute', 'mic-boost', 'no-monitor');
  ToneControls: array[0..2] of string = ('bass', 'treble', 'midrange');

constructor ETavinSound.Create(const AFunctionName: string; AStatus, AResultCode: Integer;
  const Why: string);
begin
  inherited Create(AFunctionName + ': ' + Why);
  FunctionName := AFunctionName;
  Status := AStatus;
  ResultCode := AResultCode;
end;

{ Raises unless the accessor's status says it worked. }
procedure Check(const Control: string; AResult, Status: Integer);
var
  Why: string;
begin
  if Status = StatusOk then
    Exit;
  if (Status >= StatusOk) and (Status <= StatusNotOpen) then
    Why := StatusNames[Status]
  else
    Why := 'status ' + IntToStr(Status);
  raise ETavinSound.Create(Control, Status, AResult, Why);
end;

function CheckedPercent(Percent: Integer): Integer;
begin
  if (Percent < 0) or (Percent > 100) then
    raise ERangeError.CreateFmt('a volume is 0 to 100 %%, not %d', [Percent]);
  Result := Percent;
end;

var
  OpenCard: TTavinSoundCard;
  OpenVirtual: TTavinVirtualDevice;

{ A device text as the library reads it. A NUL would end the text there, and the library would
  look for what came before it: refused. }
function DeviceText(const Value: AnsiString): PAnsiChar;
begin
  if Pos(#0, Value) > 0 then
    raise EArgumentException.Create('a device text cannot hold a NUL');
  Result := PAnsiChar(Value);
end;

procedure ClaimCard;
begin
  if (OpenCard <> nil) and not OpenCard.Closed then
    raise EInvalidOpException.Create('a sound card is open already: close it first');
end;

function Text(const Buffer: array of AnsiChar): AnsiString;
begin
  Result := AnsiString(PAnsiChar(@Buffer[0]));
end;

function ListDevices(Playback: Boolean): TTavinDevices;
const
  CountNames: array[Boolean] of string = ('GetNumberRecordDevices', 'GetNumberPlayDevices');
  DeviceNames: array[Boolean] of string = ('GetRecordDevice', 'GetPlayBackDevice');
var
  Count, I, Code: Integer;
  Name, Identifier: TTavinName;
begin
  Result := nil;
  if Playback then
    Code := GetNumberPlayDevices(Count)
  else
    Code := GetNumberRecordDevices(Count);
  if Code <> 0 then
    raise ETavinSound.Create(CountNames[Playback], -1, Code, 'the endpoints could not be counted');
  SetLength(Result, Count);
  for I := 0 to Count - 1 do
  begin
    FillChar(Name, SizeOf(Name), 0);
    FillChar(Identifier, SizeOf(Identifier), 0);
    if Playback then
      Code := GetPlayBackDevice(I, Name, Identifier)
    else
      Code := GetRecordDevice(I, Name, Identifier);
    if Code <> 0 then { the endpoints changed since they were counted }
      raise ETavinSound.Create(DeviceNames[Playback], -1, Code, 'no endpoint ' + IntToStr(I));
    Result[I].Index := I;
    Result[I].Name := Text(Name);
    Result[I].Identifier := Text(Identifier);
  end;
end;

function TavinPlaybackDevices: TTavinDevices;
begin
  Result := ListDevices(True);
end;

function TavinRecordingDevices: TTavinDevices;
begin
  Result := ListDevices(False);
end;

{ OpenSoundCard's code is the exclusive-or of 1 (playback), 3 (mic) and 6 (line) for the
  devices that failed: every set of them gives a different code. }
function FailedDevices(Code: Integer): string;
const
  Names: array[0..2] of string = ('playback', 'mic', 'line');
  Values: array[0..2] of Integer = (1, 3, 6);
var
  Mask, Bit, Value: Integer;
begin
  for Mask := 1 to 7 do
  begin
    Value := 0;
    Result := '';
    for Bit := 0 to 2 do
      if (Mask shr Bit) and 1 <> 0 then
      begin
        Value := Value xor Values[Bit];
        if Result <> '' then
          Result := Result + ', ';
        Result := Result + Names[Bit];
      end;
    if Value = Code then
      Exit;
  end;
  Result := 'an unknown device (' + IntToStr(Code) + ')';
end;

constructor TTavinSoundCard.Open(const Playback, Mic, Line: AnsiString; ARestore: Boolean);
var
  Code: Integer;
begin
  inherited Create;
  FRestore := ARestore;
  FClosed := True; { nothing to close until the open succeeds }
  if (Playback = '') and (Mic = '') and (Line = '') then
    raise EArgumentException.Create('name at least one device (or use OpenDefaults)');
  ClaimCard;
  Code := OpenSoundCard(DeviceText(Playback), DeviceText(Mic), DeviceText(Line));
  if Code <> 0 then
  begin
    CloseSoundCard(0);
    raise ETavinSound.Create('OpenSoundCard', -1, Code, 'could not open ' + FailedDevices(Code));
  end;
  FClosed := False;
  OpenCard := Self;
end;

constructor TTavinSoundCard.OpenDefaults(ARestore: Boolean);
var
  Code: Integer;
begin
  inherited Create;
  FRestore := ARestore;
  FClosed := True; { nothing to close until the open succeeds }
  ClaimCard;
  Code := OpenDefaultDevices;
  if Code <> 0 then
  begin
    CloseSoundCard(0);
    raise ETavinSound.Create('OpenDefaultDevices', -1, Code, 'no recording device');
  end;
  FClosed := False;
  OpenCard := Self;
end;

destructor TTavinSoundCard.Destroy;
begin
  Close(FRestore);
  inherited Destroy;
end;

procedure TTavinSoundCard.Close(ARestore: Boolean);
begin
  if FClosed then
    Exit;
  CloseSoundCard(Ord(ARestore));
  FClosed := True;
  OpenCard := nil;
end;

function TTavinSoundCard.ReadVolume(Control: Integer): Integer;
var
  S: Integer;
begin
  case Control of
    0: Result := GetMasterVolume(S);
    1: Result := GetMicRecordVolume(S);
    2: Result := GetLineRecordVolume(S);
    3: Result := GetLinePlayBack(S);
  else
    Result := GetMicPlayBack(S);
  end;
  Check(VolumeControls[Control], Result, S);
end;

procedure TTavinSoundCard.WriteVolume(Control: Integer; Percent: Integer);
var
  S, R: Integer;
begin
  Percent := CheckedPercent(Percent);
  case Control of
    0: R := SetMasterVolume(Percent, S);
    1: R := SetMicRecordVolume(Percent, S);
    2: R := SetLineRecordVolume(Percent, S);
    3: R := SetLinePlayBack(Percent, S);
  else
    R := SetMicPlayBack(Percent, S);
  end;
  Check(VolumeControls[Control], R, S);
end;

function TTavinSoundCard.ReadSwitch(Control: Integer): Boolean;
var
  S, R: Integer;
begin
  case Control of
    0: R := GetMasterMute(S);
    1: R := GetLinePlayBackMute(S);
    2: R := GetMicPlayBackMute(S);
    3: R := GetMicBoost(S);
  else
    R := GetNoMonitor(S);
  end;
  Check(SwitchControls[Control], R, S);
  Result := R <> 0;
end;

procedure TTavinSoundCard.WriteSwitch(Control: Integer; Value: Boolean);
var
  S, R: Integer;
begin
  case Control of
    0: R := SetMasterMute(Ord(Value), S);
    1: R := SetLinePlayBackMute(Ord(Value), S);
    2: R := SetMicPlayBackMute(Ord(Value), S);
    3: R := SetMicBoost(Ord(Value), S);
  else
    R := SetNoMonitor(Ord(Value), S);
  end;
  Check(SwitchControls[Control], R, S);
end;

function TTavinSoundCard.ReadTone(Control: Integer): Double;
var
  S, R: Integer;
begin
  case Control of
    0: R := GetBass(Result, S);
    1: R := GetTreble(Result, S);
  else
    R := GetMidRange(Result, S);
  end;
  Check(ToneControls[Control], R, S);
end;

procedure TTavinSoundCard.WriteTone(Control: Integer; Level: Double);
var
  S, R: Integer;
begin
  case Control of
    0: R := SetBass(Level, S);
    1: R := SetTreble(Level, S);
  else
    R := SetMidRange(Level, S);
  end;
  Check(ToneControls[Control], R, S);
end;

function TTavinSoundCard.ReadBoostLevel: Integer;
var
  S: Integer;
begin
  Result := GetMicSliderBoost(S);
  Check('mic-boost-level', Result, S);
end;

procedure TTavinSoundCard.WriteBoostLevel(Level: Integer);
var
  S: Integer;
begin
  Check('mic-boost-level', SetMicSliderBoost(Level, S), S);
end;

function TTavinSoundCard.EqRange: TTavinRange;
var
  Code: Integer;
begin
  Code := GetEQRange(Result.Minimum, Result.Maximum, Result.Step);
  Check('bass', Code, Code);
end;

function TTavinSoundCard.MicBoostRange: TTavinRange;
var
  S, Minimum, Maximum, Step: Integer;
begin
  Check('mic-boost-level', GetMicSliderDetails(S, Minimum, Maximum, Step), S);
  Result.Minimum := Minimum;
  Result.Maximum := Maximum;
  Result.Step := Step;
end;

function TTavinSoundCard.ReadName(Device: Integer): AnsiString;
var
  Names: array[0..2] of TTavinName;
begin
  FillChar(Names, SizeOf(Names), 0);
  GetDeviceNames(Names[0], Names[1], Names[2]);
  Result := Text(Names[Device]);
end;

constructor TTavinVirtualDevice.Open(const Text: AnsiString);
var
  Code: Integer;
begin
  inherited Create;
  FClosed := True; { nothing to close when the open fails }
  if Text = '' then
    raise EArgumentException.Create('name the virtual device: a part of its endpoint identifier');
  if (OpenVirtual <> nil) and not OpenVirtual.FClosed then
    raise EInvalidOpException.Create('a virtual device is open already: close it first');
  Code := OpenVirtual_1(DeviceText(Text));
  if Code <> 0 then
  begin
    CloseVirtual_1; { a failed open may still hold the endpoint's volume }
    raise ETavinSound.Create('OpenVirtual_1', -1, Code, 'could not open "' + string(Text) + '"');
  end;
  FClosed := False;
  OpenVirtual := Self;
end;

destructor TTavinVirtualDevice.Destroy;
begin
  if not FClosed then
  begin
    CloseVirtual_1;
    OpenVirtual := nil;
  end;
  FClosed := True;
  inherited Destroy;
end;

function TTavinVirtualDevice.ReadVolume: Integer;
var
  S: Integer;
begin
  Result := GetVirtualVolume(S);
  Check('virtual', Result, S);
end;

procedure TTavinVirtualDevice.WriteVolume(Percent: Integer);
var
  S: Integer;
begin
  Check('virtual', SetVirtualVolume(CheckedPercent(Percent), S), S);
end;

function TTavinVirtualDevice.ReadMute: Boolean;
var
  S, R: Integer;
begin
  R := GetVirtualMute(S);
  Check('virtual-mute', R, S);
  Result := R <> 0;
end;

procedure TTavinVirtualDevice.WriteMute(Value: Boolean);
var
  S: Integer;
begin
  Check('virtual-mute', SetVirtualMute(Ord(Value), S), S);
end;

end.
