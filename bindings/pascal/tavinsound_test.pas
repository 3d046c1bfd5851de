{ A host's session on the simulator's reference card through the Pascal unit: every export at
  least once, each control set and read back, the virtual device, closing with restore, the
  errors a caller sees, and every control of the table by its name (on the card that holds them
  all, which TAVIN_FULL_CARD names). One line per check, then "N passed, N failed"; exit status 1
  on a failure. }
program tavinsound_test;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  SysUtils, TavinSound;

procedure TavinSim_LoadDefault; cdecl; external 'tavinsim' name 'TavinSim_LoadDefault';
function TavinSim_Load(CardJson: PAnsiChar): Integer; cdecl; external 'tavinsim' name 'TavinSim_Load';
function TavinSim_LoadFile(Path: PAnsiChar): Integer; cdecl; external 'tavinsim' name 'TavinSim_LoadFile';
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

function ReadMasterByName(Card: TTavinSoundCard): Integer;
begin
  Result := Card.Volumes['master'];
end;

function ReadBoostByName(Card: TTavinSoundCard): Integer;
begin
  Result := Card.Boosts['mic-boost-level'];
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

{ Writes to the control TavinControls[I] by its name, through the property of its kind, a value
  no other control of its kind gets (a volume or a level from its place in the table, a switch
  turned over, a boost level moved by a step), which Expected returns. False when the object
  has no such control (StatusNoControl). }
function WriteDistinct(Owner: TTavinControlOwner; I: Integer; out Expected: Double): Boolean;
var
  Name: string;
begin
  Name := TavinControls[I].Name;
  Expected := 0;
  Result := True;
  try
    case TavinControls[I].Kind of
      tckVolume:
        begin
          Expected := 5 + (7 * I) mod 90;
          Owner.Volumes[Name] := Round(Expected);
        end;
      tckSwitch:
        begin
          Expected := Ord(not Owner.Switches[Name]);
          Owner.Switches[Name] := Expected <> 0;
        end;
      tckLevel:
        begin
          Expected := 0.5 * (I mod 20) - 5;
          Owner.Levels[Name] := Expected;
        end;
      tckBoost:
        begin
          if Owner.Boosts[Name] = 10 then
            Expected := 0
          else
            Expected := 10;
          Owner.Boosts[Name] := Round(Expected);
        end;
    end;
  except
    on E: ETavinSound do
      if E.Status = StatusNoControl then
        Result := False
      else
        raise;
  end;
end;

function ReadByName(Owner: TTavinControlOwner; I: Integer): Double;
var
  Name: string;
begin
  Name := TavinControls[I].Name;
  case TavinControls[I].Kind of
    tckVolume: Result := Owner.Volumes[Name];
    tckSwitch: Result := Ord(Owner.Switches[Name]);
    tckLevel: Result := Owner.Levels[Name];
  else
    Result := Owner.Boosts[Name];
  end;
end;

{ Every control of Owner's in TavinControls not reached yet: distinct values written to all of
  them, then each read back (a volume within 1 %), so that two names reaching one export
  would show. A control Owner's devices do not have stays unreached. }
procedure ReachByName(Owner: TTavinControlOwner; var Reached: array of Boolean);
var
  I: Integer;
  Written: array of Boolean;
  Expected: array of Double;
  Found: Double;
begin
  SetLength(Written, Length(TavinControls));
  SetLength(Expected, Length(TavinControls));
  for I := Low(TavinControls) to High(TavinControls) do
    Written[I] := not Reached[I] and Owner.HasControl(TavinControls[I].Name) and
      WriteDistinct(Owner, I, Expected[I]);
  for I := Low(TavinControls) to High(TavinControls) do
    if Written[I] then
    begin
      Found := ReadByName(Owner, I);
      Check(Abs(Found - Expected[I]) <= Ord(TavinControls[I].Kind = tckVolume),
        Format('by name: %s set to %g, read back %g', [TavinControls[I].Name, Expected[I], Found]));
      Reached[I] := True;
    end;
end;

var
  Sink: Double; { what a read that is to fail would have given }

{ What the by-name access numbered Which raised, as "class: message", '' when nothing. }
function Refusal(Card: TTavinSoundCard; Virt: TTavinVirtualDevice; Which: Integer): string;
begin
  Result := '';
  try
    case Which of
      0: Sink := Card.Volumes['line-boost'];
      1: Card.Switches['line-boost'] := True;
      2: Sink := Card.Volumes['virtual'];
      3: Virt.Switches['master-mute'] := True;
      4: Sink := Card.Levels['master'];
      5: Card.Volumes['bass'] := 3;
      6: Sink := Ord(Card.Switches['mic-boost-level']);
      7: Card.Boosts['midrange'] := 10;
      8: Card.Volumes['master'] := 101;
      9: Sink := Ord(TTavinSoundCard.ControlKind('Master'));
    end;
  except
    on E: ETavinSound do
      Result := Format('%s(%d): %s', [E.ClassName, E.Status, E.Message]);
    on E: Exception do
      Result := E.ClassName + ': ' + E.Message;
  end;
end;

const
  Refusals: array[0..9] of string = (
    'ETavinControlRefused(-1): line-boost: the sound card has no control of that name',
    'ETavinControlRefused(-1): line-boost: the sound card has no control of that name',
    'ETavinControlRefused(-1): virtual: a control of the virtual device, not of the sound card',
    'ETavinControlRefused(-1): master-mute: a control of the sound card, not of the virtual device',
    'ETavinControlRefused(-1): master: a volume (Volumes), not a level in decibels (Levels)',
    'ETavinControlRefused(-1): bass: a level in decibels (Levels), not a volume (Volumes)',
    'ETavinControlRefused(-1): mic-boost-level: a boost level (Boosts), not a switch (Switches)',
    'ETavinControlRefused(-1): midrange: a level in decibels (Levels), not a boost level (Boosts)',
    'ERangeError: a volume is 0 to 100 %, not 101',
    'ETavinControlRefused(-1): Master: the sound card has no control of that name');
  { The value each kind of control takes, as the common goal gives it by the table's family. }
  Kinds: array[0..5] of record Name: string; Kind: TTavinControlKind; end = (
    (Name: 'master'; Kind: tckVolume), (Name: 'no-monitor'; Kind: tckSwitch),
    (Name: 'bass'; Kind: tckLevel), (Name: 'midrange'; Kind: tckLevel),
    (Name: 'mic-boost-level'; Kind: tckBoost), (Name: 'mic-record'; Kind: tckVolume));

{ Every control of the table by its name, on the object it belongs to; the named properties and
  the by-name ones reach the same controls; what by-name access refuses. It runs on the card
  that holds every control of the table. }
procedure ByName(const Speakers, Cable, Mic, Line, Usb: TTavinDevice);
var
  Card: TTavinSoundCard;
  Virt: TTavinVirtualDevice;
  Reached: array of Boolean;
  I, Count: Integer;
begin
  Count := 0;
  for I := Low(TavinControls) to High(TavinControls) do
  begin
    Check((TTavinSoundCard.HasControl(TavinControls[I].Name) <> TavinControls[I].OnVirtualDevice)
      and (TTavinVirtualDevice.HasControl(TavinControls[I].Name) = TavinControls[I].OnVirtualDevice),
      'by name: ' + TavinControls[I].Name + ' belongs to its object only');
    Inc(Count);
  end;
  CheckInt(Count, Length(TTavinSoundCard.ControlNames) + Length(TTavinVirtualDevice.ControlNames),
    'by name: the card''s and the virtual device''s names are the table''s controls');
  for I := Low(Kinds) to High(Kinds) do
    CheckInt(Ord(Kinds[I].Kind), Ord(TTavinSoundCard.ControlKind(Kinds[I].Name)),
      'by name: the kind of ' + Kinds[I].Name);
  CheckInt(Ord(tckSwitch), Ord(TTavinVirtualDevice.ControlKind('virtual-mute')),
    'by name: the kind of virtual-mute');

  SetLength(Reached, Length(TavinControls));
  { The card's own microphone has a boost switch; the USB microphone the boost level. }
  Card := TTavinSoundCard.Open(Speakers.Identifier, Mic.Identifier, Line.Identifier);
  try
    ReachByName(Card, Reached);
    CheckInt(Card.MasterVolume, Card.Volumes['master'], 'by name: master is MasterVolume');
    CheckInt(Card.LineMonitorVolume, Card.Volumes['line-monitor'],
      'by name: line-monitor is LineMonitorVolume');
    Check(Card.NoMonitor = Card.Switches['no-monitor'], 'by name: no-monitor is NoMonitor');
    Check(Card.MidRange = Card.Levels['midrange'], 'by name: midrange is MidRange');
    CheckInt(StatusNoControl, StatusOf(ReadBoostByName, Card),
      'by name: a boost switch has no boost level, with the status');
  finally
    Card.Free;
  end;
  Card := TTavinSoundCard.Open(Speakers.Identifier, Usb.Identifier, '');
  try
    ReachByName(Card, Reached);
    CheckInt(Card.MicBoostLevel, Card.Boosts['mic-boost-level'],
      'by name: mic-boost-level is MicBoostLevel');
  finally
    Card.Free;
  end;
  Virt := TTavinVirtualDevice.Open(Cable.Identifier);
  try
    ReachByName(Virt, Reached);
    CheckInt(Virt.Volume, Virt.Volumes['virtual'], 'by name: virtual is the virtual Volume');
    Check(Virt.Mute = Virt.Switches['virtual-mute'], 'by name: virtual-mute is the virtual Mute');
    for I := Low(TavinControls) to High(TavinControls) do
      Check(Reached[I], 'by name: ' + TavinControls[I].Name + ' reached on the simulator');

    Card := TTavinSoundCard.Open(Speakers.Identifier, Mic.Identifier, '');
    try
      Card.MasterVolume := 40;
      for I := Low(Refusals) to High(Refusals) do
        CheckText(Refusals[I], Refusal(Card, Virt, I), 'by name: refused');
      Check(Near(40, Card.MasterVolume), 'by name: nothing set by a refused call');
    finally
      Card.Free;
    end;
  finally
    Virt.Free;
  end;

  Card := TTavinSoundCard.OpenDefaults;
  Card.Close(False);
  CheckInt(StatusNotOpen, StatusOf(ReadMasterByName, Card), 'by name: a closed card reports not open');
  Card.Free;
end;

const
  Balanced: array[0..4] of string =
    ('outstandingRefs', 'outstandingStrings', 'comInitDepth', 'overReleases', 'callsOnReleased');
var
  Playback, Recording: TTavinDevices;
  Field, FullCard: string;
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
    FullCard := GetEnvironmentVariable('TAVIN_FULL_CARD');
    if FullCard = '' then
      Check(False, 'TAVIN_FULL_CARD names the card that holds every control')
    else
    begin
      CheckInt(0, TavinSim_LoadFile(PAnsiChar(AnsiString(FullCard))),
        'the card that holds every control loads');
      Playback := TavinPlaybackDevices;
      Recording := TavinRecordingDevices;
      ByName(Find(Playback, 'Speakers (API Test Audio)'), Find(Playback, 'Virtual Cable (API Test)'),
        Find(Recording, 'Microphone (API Test Audio)'), Find(Recording, 'Line In (API Test Audio)'),
        Find(Recording, 'USB Microphone (API Test)'));
    end;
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
