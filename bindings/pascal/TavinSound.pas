{ TavinSound from Delphi and Free Pascal: the exports as the library declares them, and a
  small class over them (TTavinSoundCard, TTavinVirtualDevice, TavinPlaybackDevices). A device
  is picked by a text found in its endpoint identifier (letter case ignored). The exports'
  declarations and the table of the controls come from TavinSoundExports.inc, which the build
  makes from the library's table of exports: a host compiles this unit with that file on its
  include path (-Fi for Free Pascal).

    Card := TTavinSoundCard.Open(TavinPlaybackDevices[0].Identifier, 'b36eb598', '');
    try
      Card.MasterVolume := 50;     // percent
      Card.Bass := 3.5;            // decibels
      Card.MicBoost := True;
      Card.Switches['no-monitor'] := True;  // any control by its name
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

  { What a control's value is: a volume in percent (Integer, 0 to 100), a switch (Boolean), a
    tone level in decibels (Double) or a boost level in whole decibels (Integer). }
  TTavinControlKind = (tckVolume, tckSwitch, tckLevel, tckBoost);

  { A control's getter and setter as exported, by the type of its value. }
  TTavinGetInteger = function(out Status: Integer): Integer; stdcall;
  TTavinSetInteger = function(Value: Integer; out Status: Integer): Integer; stdcall;
  TTavinGetLevel = function(out Level: Double; out Status: Integer): Integer; stdcall;
  TTavinSetLevel = function(Level: Double; out Status: Integer): Integer; stdcall;

  { One control of TavinControls: volumes, switches and boost levels have GetInteger and
    SetInteger, tone levels GetLevel and SetLevel. }
  TTavinControl = record
    Name: string;
    Kind: TTavinControlKind;
    OnVirtualDevice: Boolean; { the virtual device's, else the sound card's }
    GetInteger: TTavinGetInteger;
    SetInteger: TTavinSetInteger;
    GetLevel: TTavinGetLevel;
    SetLevel: TTavinSetLevel;
  end;

  TTavinControlNames = array of string;

{ The exports as external functions, and TavinControls, the table of the controls by name: made
  from the table of the exports when the build is configured (TavinSoundExports.inc, in the
  build tree's bindings/pascal, beside the compiled programs). }
{$I TavinSoundExports.inc}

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

  { A control asked for by a name its object does not have, or through the property of another
    kind of value: FunctionName is the name asked for, Status -1, and no call was made. }
  ETavinControlRefused = class(ETavinSound);

  TTavinRange = record
    Minimum, Maximum, Step: Double;
  end;

  TTavinDevice = record
    Index: Integer;
    Name, Identifier: AnsiString;
  end;
  TTavinDevices = array of TTavinDevice;

  { Every control of an object by its name, as TavinControls lists them ('master', 'bass',
    'mic-boost-level'), through the property of its kind: Volumes (percent, 0 to 100; another
    raises ERangeError), Switches, Levels (decibels) and Boosts (whole decibels). A host reaches
    so a control this unit has no named property for.

      if Card.HasControl('line-boost') and (Card.ControlKind('line-boost') = tckSwitch) then
        Card.Switches['line-boost'] := True;

    A failed call raises ETavinSound with the status, as the named properties do; a name the
    object does not have, or a property of another kind, raises ETavinControlRefused. }
  TTavinControlOwner = class
  private
    class function Lookup(const Control: string): Integer;
    class function Find(const Control: string; Kind: TTavinControlKind): Integer;
    function ReadInteger(const Control: string; Kind: TTavinControlKind): Integer;
    procedure WriteInteger(const Control: string; Kind: TTavinControlKind; Value: Integer);
    function GetVolumeByName(const Control: string): Integer;
    procedure SetVolumeByName(const Control: string; Percent: Integer);
    function GetSwitchByName(const Control: string): Boolean;
    procedure SetSwitchByName(const Control: string; Value: Boolean);
    function GetLevelByName(const Control: string): Double;
    procedure SetLevelByName(const Control: string; Level: Double);
    function GetBoostByName(const Control: string): Integer;
    procedure SetBoostByName(const Control: string; Level: Integer);
  protected
    { True for the object the virtual device's controls belong to. }
    class function OwnsVirtualControls: Boolean; virtual; abstract;
  public
    { The names of this object's controls, in the order of the table. }
    class function ControlNames: TTavinControlNames;
    class function HasControl(const Control: string): Boolean;
    { Raises ETavinControlRefused for a name the object does not have. }
    class function ControlKind(const Control: string): TTavinControlKind;
    property Volumes[const Control: string]: Integer read GetVolumeByName write SetVolumeByName;
    property Switches[const Control: string]: Boolean read GetSwitchByName write SetSwitchByName;
    property Levels[const Control: string]: Double read GetLevelByName write SetLevelByName;
    property Boosts[const Control: string]: Integer read GetBoostByName write SetBoostByName;
  end;

  { The open sound card. Free closes it, writing back what it held at open when Restore is
    true. Reading or setting a control raises ETavinSound with the status. The library keeps
    one sound card per process: a second open while one is open raises EInvalidOpException
    (closing the first would close the second's devices). Its controls by name: see
    TTavinControlOwner. }
  TTavinSoundCard = class(TTavinControlOwner)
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
  protected
    class function OwnsVirtualControls: Boolean; override;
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
    settings are not written back). One at a time, as the sound card. Its controls by name
    ('virtual', 'virtual-mute'): see TTavinControlOwner. }
  TTavinVirtualDevice = class(TTavinControlOwner)
  private
    FClosed: Boolean;
    function ReadVolume: Integer;
    procedure WriteVolume(Percent: Integer);
    function ReadMute: Boolean;
    procedure WriteMute(Value: Boolean);
  protected
    class function OwnsVirtualControls: Boolean; override;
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

const
  OwnerNames: array[Boolean] of string = ('sound card', 'virtual device');
  KindNames: array[TTavinControlKind] of string =
    ('a volume (Volumes)', 'a switch (Switches)', 'a level in decibels (Levels)',
     'a boost level (Boosts)');

{ The index of the control in TavinControls, -1 when no control has that name. }
function IndexOfControl(const Control: string): Integer;
var
  I: Integer;
begin
  for I := Low(TavinControls) to High(TavinControls) do
    if TavinControls[I].Name = Control then
      Exit(I);
  Result := -1;
end;

class function TTavinControlOwner.ControlNames: TTavinControlNames;
var
  I, Count: Integer;
begin
  Result := nil;
  SetLength(Result, Length(TavinControls));
  Count := 0;
  for I := Low(TavinControls) to High(TavinControls) do
    if TavinControls[I].OnVirtualDevice = OwnsVirtualControls then
    begin
      Result[Count] := TavinControls[I].Name;
      Inc(Count);
    end;
  SetLength(Result, Count);
end;

class function TTavinControlOwner.HasControl(const Control: string): Boolean;
var
  I: Integer;
begin
  I := IndexOfControl(Control);
  Result := (I >= 0) and (TavinControls[I].OnVirtualDevice = OwnsVirtualControls);
end;

{ The index in TavinControls of this object's control by that name, or raises. }
class function TTavinControlOwner.Lookup(const Control: string): Integer;
begin
  Result := IndexOfControl(Control);
  if Result < 0 then
    raise ETavinControlRefused.Create(Control, -1, 0,
      'the ' + OwnerNames[OwnsVirtualControls] + ' has no control of that name');
  if TavinControls[Result].OnVirtualDevice <> OwnsVirtualControls then
    raise ETavinControlRefused.Create(Control, -1, 0,
      'a control of the ' + OwnerNames[not OwnsVirtualControls] + ', not of the ' +
      OwnerNames[OwnsVirtualControls]);
end;

{ As Lookup, for a control of that kind. }
class function TTavinControlOwner.Find(const Control: string; Kind: TTavinControlKind): Integer;
begin
  Result := Lookup(Control);
  if TavinControls[Result].Kind <> Kind then
    raise ETavinControlRefused.Create(Control, -1, 0,
      KindNames[TavinControls[Result].Kind] + ', not ' + KindNames[Kind]);
end;

class function TTavinControlOwner.ControlKind(const Control: string): TTavinControlKind;
begin
  Result := TavinControls[Lookup(Control)].Kind;
end;

function TTavinControlOwner.ReadInteger(const Control: string; Kind: TTavinControlKind): Integer;
var
  I, S: Integer;
begin
  I := Find(Control, Kind);
  if not Assigned(TavinControls[I].GetInteger) then
    raise ETavinControlRefused.Create(Control, -1, 0, 'cannot be read');
  Result := TavinControls[I].GetInteger(S);
  Check(Control, Result, S);
end;

procedure TTavinControlOwner.WriteInteger(const Control: string; Kind: TTavinControlKind;
  Value: Integer);
var
  I, S: Integer;
begin
  I := Find(Control, Kind);
  if not Assigned(TavinControls[I].SetInteger) then
    raise ETavinControlRefused.Create(Control, -1, 0, 'cannot be set');
  Check(Control, TavinControls[I].SetInteger(Value, S), S);
end;

function TTavinControlOwner.GetVolumeByName(const Control: string): Integer;
begin
  Result := ReadInteger(Control, tckVolume);
end;

procedure TTavinControlOwner.SetVolumeByName(const Control: string; Percent: Integer);
begin
  Find(Control, tckVolume); { an unknown name before a wrong percent }
  WriteInteger(Control, tckVolume, CheckedPercent(Percent));
end;

function TTavinControlOwner.GetSwitchByName(const Control: string): Boolean;
begin
  Result := ReadInteger(Control, tckSwitch) <> 0;
end;

procedure TTavinControlOwner.SetSwitchByName(const Control: string; Value: Boolean);
begin
  WriteInteger(Control, tckSwitch, Ord(Value));
end;

function TTavinControlOwner.GetLevelByName(const Control: string): Double;
var
  I, S, R: Integer;
begin
  I := Find(Control, tckLevel);
  if not Assigned(TavinControls[I].GetLevel) then
    raise ETavinControlRefused.Create(Control, -1, 0, 'cannot be read');
  R := TavinControls[I].GetLevel(Result, S);
  Check(Control, R, S);
end;

procedure TTavinControlOwner.SetLevelByName(const Control: string; Level: Double);
var
  I, S: Integer;
begin
  I := Find(Control, tckLevel);
  if not Assigned(TavinControls[I].SetLevel) then
    raise ETavinControlRefused.Create(Control, -1, 0, 'cannot be set');
  Check(Control, TavinControls[I].SetLevel(Level, S), S);
end;

function TTavinControlOwner.GetBoostByName(const Control: string): Integer;
begin
  Result := ReadInteger(Control, tckBoost);
end;

procedure TTavinControlOwner.SetBoostByName(const Control: string; Level: Integer);
begin
  WriteInteger(Control, tckBoost, Level);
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

class function TTavinSoundCard.OwnsVirtualControls: Boolean;
begin
  Result := False;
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

class function TTavinVirtualDevice.OwnsVirtualControls: Boolean;
begin
  Result := True;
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
