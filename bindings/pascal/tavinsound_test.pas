{ A host's session on the simulator's reference card through the Pascal unit: every export at
  least once, each control set and read back, the virtual device, closing with restore, and
  the errors a caller sees. One line per check, then "N passed, N failed"; exit status 1 on a
  failure. }
program tavinsound_test;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  SysUtils, TavinSound;

procedure TavinSim_LoadDefault; cdecl; external 'tavinsim' name 'TavinSim_LoadDefault';
function TavinSim_Load(CardJson: PAnsiChar): Integer; cdecl; external 'tavinsim' name 'TavinSim_Load';
function TavinSim_Snapshot: PAnsiChar; cdecl; external 'tavinsim' name 'TavinSim_Snapshot';

var
  Passed, Failed: Integer;

procedure Check(Ok: Boolean; const What: string);
begin
  if Ok then
  begin
    WriteLn('ok   - ', What);
    Inc(Passed);
  end
  else
  begin
    WriteLn('FAIL - ', What);
    Inc(Failed);
  end;
end;

procedure CheckInt(Expected, Found: Integer; const What: string);
begin
  Check(Expected = Found, What + Format(' (expected %d, found %d)', [Expected, Found]));
end;

procedure CheckText(const Expected, Found: AnsiString; const What: string);
begin
  Check(Expected = Found, What + ' (expected "' + string(Expected) + '", found "' + string(Found) + '")');
end;

function Near(Expected, Found: Integer): Boolean;
begin
  Result := Abs(Expected - Found) <= 1;
end;

{ The status an ETavinSound carried, or -2 when nothing was raised. }
type
  TRead = function(Card: TTavinSoundCard): Integer;

function StatusOf(Read: TRead; Card: TTavinSoundCard): Integer;
begin
  Result := -2;
  try
    Read(Card);
  except
    on E: ETavinSound do
      Result := E.Status;
  end;
end;

function ReadBoostLevel(Card: TTavinSoundCard): Integer;
begin
  Result := Card.MicBoostLevel;
end;

function ReadMasterVolume(Card: TTavinSoundCard): Integer;
begin
  Result := Card.MasterVolume;
end;

{ A field of the simulator's accounting, or -1 when the snapshot has none. }
function Accounting(const Field: string): Integer;
var
  Snapshot: string;
  P: Integer;
begin
  Snapshot := string(AnsiString(TavinSim_Snapshot));
  P := Pos('"' + Field + '": ', Snapshot);
  if P = 0 then
    Exit(-1);
  P := P + Length(Field) + 4;
  Result := 0;
  while (P <= Length(Snapshot)) and (Snapshot[P] in ['0'..'9']) do
  begin
    Result := Result * 10 + Ord(Snapshot[P]) - Ord('0');
    Inc(P);
  end;
end;

function Find(const Devices: TTavinDevices; const Name: AnsiString): TTavinDevice;
var
  D: TTavinDevice;
begin
  for D in Devices do
    if D.Name = Name then
      Exit(D);
  raise Exception.Create('no endpoint ' + string(Name));
end;

procedure BeforeAnythingIsOpen;
var
  S: Integer;
  Name, Identifier: TTavinName;
begin
  CheckInt(0, GetMasterVolume(S), 'GetMasterVolume before open returns 0');
  CheckInt(StatusNotOpen, S, 'and reports not open');
  GetVirtualVolume(S);
  CheckInt(StatusNoControl, S, 'the virtual device''s accessors report no control');
  FillChar(Name, SizeOf(Name), 0);
  CheckInt(-1, GetPlayBackDevice(2, Name, Identifier), 'GetPlayBackDevice past the end');
  CheckInt(3, GetRecordDevice(High(Cardinal), Name, Identifier), 'GetRecordDevice past the end gives the count');
  CheckInt(0, Ord(Name[0]), 'and writes nothing');
end;

procedure Session(const Speakers, Headphones, Mic, Line, Usb: TTavinDevice);
var
  Card, Closed: TTavinSoundCard;
  Virt: TTavinVirtualDevice;
  R: TTavinRange;
  S: Integer;
begin
  Card := TTavinSoundCard.Open(Speakers.Identifier, Mic.Identifier,
    UpperCase(Copy(Line.Identifier, Length(Line.Identifier) - 12, 13)));
  try
    CheckText('Speakers (Reference Audio)', Card.PlaybackName, 'playback name');
    CheckText('Microphone (Reference Audio)', Card.MicName, 'microphone name');
    CheckText('Line In (Reference Audio)', Card.LineName, 'line-input name');
    CheckInt(10, Card.MasterVolume, 'master volume as opened');
    Card.MasterVolume := 40;
    Check(Near(40, Card.MasterVolume), 'master volume set to 40');
    Card.LineMonitorVolume := 50;
    Check(Near(50, Card.LineMonitorVolume), 'line monitor volume');
    Card.MicMonitorVolume := 30;
    Check(Near(30, Card.MicMonitorVolume), 'microphone monitor volume');
    Card.MicRecordVolume := 60;
    Check(Near(60, Card.MicRecordVolume), 'microphone recording volume');
    Card.LineRecordVolume := 70;
    Check(Near(70, Card.LineRecordVolume), 'line recording volume');
    Check(not Card.MasterMute, 'master mute as opened');
    Card.MasterMute := True;
    Check(Card.MasterMute, 'master mute set');
    Card.LineMonitorMute := True;
    Check(Card.LineMonitorMute, 'line monitor mute set');
    Check(Card.MicMonitorMute, 'microphone monitor mute as opened');
    Card.MicMonitorMute := False;
    Check(not Card.MicMonitorMute, 'microphone monitor mute cleared');
    Check(Card.MicBoost, 'boost switch as opened');
    Card.MicBoost := False;
    Check(not Card.MicBoost, 'boost switch cleared');
    Card.NoMonitor := True;
    Check(Card.NoMonitor, 'line-input switch set');
    R := Card.EqRange;
    Check((R.Minimum = -12) and (R.Maximum = 12) and (R.Step = 1), 'tone range -12 .. 12, step 1');
    Card.Bass := 3.5;
    Check(Card.Bass = 3.5, 'bass set in decibels');
    Check(Card.Treble = 2.0, 'treble as opened');
    Card.Treble := -2;
    Check(Card.Treble = -2.0, 'treble set');
    Card.MidRange := 1.5;
    Check(Card.MidRange = 1.5, 'mid-range set (its result is 1 on every path)');
    CheckInt(StatusNoControl, StatusOf(ReadBoostLevel, Card), 'a boost switch has no boost level');
  finally
    Card.Free;
  end;

  Closed := TTavinSoundCard.OpenDefaults;
  Closed.Close(False);
  CheckInt(StatusNotOpen, StatusOf(ReadMasterVolume, Closed), 'a closed card reports not open');
  Closed.Free;

  Card := TTavinSoundCard.Open(Speakers.Identifier, Mic.Identifier, Line.Identifier, False);
  try
    CheckInt(10, Card.MasterVolume, 'master volume written back at close');
    Check(not Card.MasterMute, 'master mute written back');
    Check(Card.Bass = 0, 'bass written back');
    Check(Card.MicBoost, 'boost switch written back');
    Check(not Card.NoMonitor, 'line-input switch written back');
  finally
    Card.Free;
  end;

  Virt := TTavinVirtualDevice.Open(Headphones.Identifier);
  try
    Card := TTavinSoundCard.Open(Speakers.Identifier, Usb.Identifier, '');
    try
      CheckInt(20, Card.MicBoostLevel, 'USB microphone boost level');
      R := Card.MicBoostRange;
      Check((R.Minimum = 0) and (R.Maximum = 30) and (R.Step = 10), 'boost range 0 .. 30, step 10');
      Card.MicBoostLevel := 10;
      CheckInt(10, Card.MicBoostLevel, 'boost level set');
      CheckText('', Card.LineName, 'no line input opened');
    finally
      Card.Free;
    end;
    CheckInt(31, Virt.Volume, 'virtual volume as opened');
    Virt.Volume := 80;
    Virt.Mute := True;
    CheckInt(80, Virt.Volume, 'virtual volume set, after the card closed');
    Check(Virt.Mute, 'virtual mute set');
  finally
    Virt.Free;
  end;
  GetVirtualVolume(S);
  CheckInt(StatusNoControl, S, 'a closed virtual device has no control');

  Card := TTavinSoundCard.OpenDefaults;
  try
    CheckText('Speakers (Reference Audio)', Card.PlaybackName, 'default playback device');
    CheckText('Microphone (Reference Audio)', Card.MicName, 'default recording device is a microphone');
    CheckText('', Card.LineName, 'no default line input');
  finally
    Card.Free;
  end;
end;

{ The class of what opening a card with these texts raised, '' when it opened. }
function OpenRaises(const Playback, Mic, Line: AnsiString): string;
begin
  Result := '';
  try
    TTavinSoundCard.Open(Playback, Mic, Line).Free;
  except
    on E: Exception do
      Result := E.ClassName;
  end;
end;

function OpenVirtualRaises(const Text: AnsiString): string;
begin
  Result := '';
  try
    TTavinVirtualDevice.Open(Text).Free;
  except
    on E: Exception do
      Result := E.ClassName;
  end;
end;

const
  { A playback endpoint whose volume opens and whose device topology does not. }
  NoTopologyCard = '{"endpoints": [{"id": "{0.0.0.00000000}.{no-topology}", "name": "Out", ' +
    '"flow": "render", "volume": {"min": -60, "max": 0, "step": 1, "levels": [-10], ' +
    '"mute": false}, "topology": false}]}';

procedure Errors(const Speakers, Headphones: TTavinDevice);
var
  Card: TTavinSoundCard;
  Virt: TTavinVirtualDevice;
  S, Volume: Integer;
begin
  try
    TTavinSoundCard.Open(Speakers.Identifier, 'no such microphone', 'nor line').Free;
    Check(False, 'an unknown device fails to open');
  except
    on E: ETavinSound do
    begin
      CheckInt(3 xor 6, E.ResultCode, 'OpenSoundCard''s code names the microphone and the line input');
      Check(Pos('mic, line', E.Message) > 0, 'the message names them: ' + E.Message);
    end;
  end;
  GetMasterVolume(S);
  CheckInt(StatusNotOpen, S, 'nothing stays open after a failed open');
  Card := TTavinSoundCard.Open(Speakers.Identifier, '', '');
  try
    try
      Card.MasterVolume := 101;
      Check(False, 'a volume over 100 is refused');
    except
      on ERangeError do
        CheckInt(10, Card.MasterVolume, 'a volume over 100 is refused before the call');
    end;
    CheckText('EInvalidOpException', OpenRaises(Speakers.Identifier, '', ''),
      'a second card is refused while one is open');
    CheckInt(10, Card.MasterVolume, 'the first card stays open');
  finally
    Card.Free;
  end;
  CheckText('EArgumentException', OpenRaises('', '', ''), 'an open that names no device is refused');
  { A NUL would end the text early, and the shorter text would find another endpoint. }
  CheckText('EArgumentException', OpenRaises(Copy(Speakers.Identifier, 1, 12) + #0'x', '', ''),
    'a device text with a NUL is refused');
  CheckText('EArgumentException', OpenVirtualRaises(''), 'an empty virtual text is refused');
  Virt := TTavinVirtualDevice.Open(Headphones.Identifier);
  try
    Volume := Virt.Volume;
    CheckText('EInvalidOpException', OpenVirtualRaises(Speakers.Identifier),
      'a second virtual device is refused while one is open');
    CheckInt(Volume, Virt.Volume, 'the first virtual device stays open');
  finally
    Virt.Free;
  end;

  { The library keeps the endpoint's volume when only its topology fails to open. }
  CheckInt(0, TavinSim_Load(NoTopologyCard), 'a card whose endpoint has no topology loads');
  CheckText('ETavinSound', OpenVirtualRaises('no-topology'), 'a virtual open without a topology fails');
  CheckInt(0, Accounting('outstandingRefs'), 'and holds nothing of the endpoint');
  { The lookup counts as a found device, whose identifier the next close lets go. }
  CloseSoundCard(0);
  TavinSim_LoadDefault;
end;

const
  Balanced: array[0..4] of string =
    ('outstandingRefs', 'outstandingStrings', 'comInitDepth', 'overReleases', 'callsOnReleased');
var
  Playback, Recording: TTavinDevices;
  Field: string;
begin
  TavinSim_LoadDefault;
  BeforeAnythingIsOpen;
  Playback := TavinPlaybackDevices;
  Recording := TavinRecordingDevices;
  CheckInt(2, Length(Playback), 'two playback endpoints');
  CheckInt(3, Length(Recording), 'three recording endpoints');
  try
    Session(Playback[0], Playback[1], Find(Recording, 'Microphone (Reference Audio)'),
      Find(Recording, 'Line In (Reference Audio)'), Find(Recording, 'Microphone (USB Reference Mic)'));
    Errors(Playback[0], Playback[1]);
  except
    on E: Exception do
      Check(False, 'unexpected ' + E.ClassName + ': ' + E.Message);
  end;
  for Field in Balanced do
    CheckInt(0, Accounting(Field), 'accounting: ' + Field);
  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then
    Halt(1);
end.
