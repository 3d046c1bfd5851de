// The Windows audio interfaces as the Windows SDK lays them out (its mmdeviceapi.h,
// devicetopology.h, endpointvolume.h and propsys headers, 10.0 series): every identifier, and
// every method of the nineteen interfaces with its vtable slot and parameter types. Slots count
// from 0; 0 to 2 are IUnknown's. Every method returns HRESULT and is __stdcall on 32-bit
// Windows.
//
// Typed in from the SDK, never from mingw-w64 or Wine, whose headers have slips: this is what
// our declarations (include/tavin_windows_audio.h on Windows, the simulator's
// tavinsim_platform.h elsewhere) and identifiers are held against. Read as rows by
// windows_audio_abi_checks.h (C++, which defines the three macros before including this file)
// and by check_binaries.py (which reads the quoted identifiers).
//
//   TAVIN_ABI_INTERFACE(interface, base, "IID")
//   TAVIN_ABI_IDENTIFIER(name, "GUID")
//   TAVIN_ABI_PROPERTY_KEY(name, "format GUID", property id)
//   TAVIN_ABI_METHOD(interface, slot, method, parameter types...)

// clang-format off: one row a line.
TAVIN_ABI_INTERFACE(IMMDeviceEnumerator,   IUnknown,            "A95664D2-9614-4F35-A746-DE8DB63617E6")
TAVIN_ABI_INTERFACE(IMMDeviceCollection,   IUnknown,            "0BD7A1BE-7A1A-44DB-8397-CC5392387B5E")
TAVIN_ABI_INTERFACE(IMMDevice,             IUnknown,            "D666063F-1587-4E43-81F1-B948E807363F")
TAVIN_ABI_INTERFACE(IPropertyStore,        IUnknown,            "886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99")
TAVIN_ABI_INTERFACE(IDeviceTopology,       IUnknown,            "2A07407E-6497-4A18-9787-32F79BD0D98F")
TAVIN_ABI_INTERFACE(IConnector,            IUnknown,            "9C2C4058-23F5-41DE-877A-DF3AF236A09E")
TAVIN_ABI_INTERFACE(ISubunit,              IUnknown,            "82149A85-DBA6-4487-86BB-EA8F7FEFCC71")
TAVIN_ABI_INTERFACE(IPart,                 IUnknown,            "AE2DE0E4-5BCA-4F2D-AA46-5D13F8FDB3A9")
TAVIN_ABI_INTERFACE(IPartsList,            IUnknown,            "6DAA848C-5EB0-45CC-AEA5-998A2CDA1FFB")
TAVIN_ABI_INTERFACE(IControlInterface,     IUnknown,            "45D37C3F-5140-444A-AE24-400789F3CBF3")
TAVIN_ABI_INTERFACE(IAudioEndpointVolume,  IUnknown,            "5CDF2C82-841E-4546-9722-0CF74078229A")
TAVIN_ABI_INTERFACE(IPerChannelDbLevel,    IUnknown,            "C2F8E001-F205-4BC9-99BC-C13B1E048CCB")
TAVIN_ABI_INTERFACE(IAudioVolumeLevel,     IPerChannelDbLevel,  "7FB7B48F-531D-44A2-BCB3-5AD5A134B3DC")
TAVIN_ABI_INTERFACE(IAudioBass,            IPerChannelDbLevel,  "A2B1A1D9-4DB3-425D-A2B2-BD335CB3E2E5")
TAVIN_ABI_INTERFACE(IAudioMidrange,        IPerChannelDbLevel,  "5E54B6D7-B44B-40D9-9A9E-E691D9CE6EDF")
TAVIN_ABI_INTERFACE(IAudioTreble,          IPerChannelDbLevel,  "0A717812-694E-4907-B74B-BAFA5CFDCA7B")
TAVIN_ABI_INTERFACE(IAudioMute,            IUnknown,            "DF45AEEA-B74A-4B6B-AFAD-2366B6AA012E")
TAVIN_ABI_INTERFACE(IAudioAutoGainControl, IUnknown,            "85401FD4-6DE4-4B9D-9869-2D6753A82F3C")
TAVIN_ABI_INTERFACE(IAudioLoudness,        IUnknown,            "7D8B1437-DD53-4350-9C1B-1EE2890BD938")

TAVIN_ABI_IDENTIFIER(CLSID_MMDeviceEnumerator, "BCDE0395-E52F-467C-8E3D-C4579291692E")
TAVIN_ABI_PROPERTY_KEY(PKEY_Device_FriendlyName, "A45C254E-DF1C-4EFD-8020-67D146A850E0", 14)

TAVIN_ABI_METHOD(IMMDeviceEnumerator, 3, EnumAudioEndpoints, EDataFlow, DWORD, IMMDeviceCollection**)
TAVIN_ABI_METHOD(IMMDeviceEnumerator, 4, GetDefaultAudioEndpoint, EDataFlow, ERole, IMMDevice**)
TAVIN_ABI_METHOD(IMMDeviceEnumerator, 5, GetDevice, LPCWSTR, IMMDevice**)
TAVIN_ABI_METHOD(IMMDeviceEnumerator, 6, RegisterEndpointNotificationCallback, IMMNotificationClient*)
TAVIN_ABI_METHOD(IMMDeviceEnumerator, 7, UnregisterEndpointNotificationCallback, IMMNotificationClient*)

TAVIN_ABI_METHOD(IMMDeviceCollection, 3, GetCount, UINT*)
TAVIN_ABI_METHOD(IMMDeviceCollection, 4, Item, UINT, IMMDevice**)

TAVIN_ABI_METHOD(IMMDevice, 3, Activate, REFIID, DWORD, PROPVARIANT*, void**)
TAVIN_ABI_METHOD(IMMDevice, 4, OpenPropertyStore, DWORD, IPropertyStore**)
TAVIN_ABI_METHOD(IMMDevice, 5, GetId, LPWSTR*)
TAVIN_ABI_METHOD(IMMDevice, 6, GetState, DWORD*)

TAVIN_ABI_METHOD(IPropertyStore, 3, GetCount, DWORD*)
TAVIN_ABI_METHOD(IPropertyStore, 4, GetAt, DWORD, PROPERTYKEY*)
TAVIN_ABI_METHOD(IPropertyStore, 5, GetValue, REFPROPERTYKEY, PROPVARIANT*)
TAVIN_ABI_METHOD(IPropertyStore, 6, SetValue, REFPROPERTYKEY, REFPROPVARIANT)
TAVIN_ABI_METHOD(IPropertyStore, 7, Commit)

TAVIN_ABI_METHOD(IDeviceTopology, 3, GetConnectorCount, UINT*)
TAVIN_ABI_METHOD(IDeviceTopology, 4, GetConnector, UINT, IConnector**)
TAVIN_ABI_METHOD(IDeviceTopology, 5, GetSubunitCount, UINT*)
TAVIN_ABI_METHOD(IDeviceTopology, 6, GetSubunit, UINT, ISubunit**)
TAVIN_ABI_METHOD(IDeviceTopology, 7, GetPartById, UINT, IPart**)
TAVIN_ABI_METHOD(IDeviceTopology, 8, GetDeviceId, LPWSTR*)
TAVIN_ABI_METHOD(IDeviceTopology, 9, GetSignalPath, IPart*, IPart*, BOOL, IPartsList**)

TAVIN_ABI_METHOD(IConnector, 3, GetType, ConnectorType*)
TAVIN_ABI_METHOD(IConnector, 4, GetDataFlow, DataFlow*)
TAVIN_ABI_METHOD(IConnector, 5, ConnectTo, IConnector*)
TAVIN_ABI_METHOD(IConnector, 6, Disconnect)
TAVIN_ABI_METHOD(IConnector, 7, IsConnected, BOOL*)
TAVIN_ABI_METHOD(IConnector, 8, GetConnectedTo, IConnector**)
TAVIN_ABI_METHOD(IConnector, 9, GetConnectorIdConnectedTo, LPWSTR*)
TAVIN_ABI_METHOD(IConnector, 10, GetDeviceIdConnectedTo, LPWSTR*)

TAVIN_ABI_METHOD(IPart, 3, GetName, LPWSTR*)
TAVIN_ABI_METHOD(IPart, 4, GetLocalId, UINT*)
TAVIN_ABI_METHOD(IPart, 5, GetGlobalId, LPWSTR*)
TAVIN_ABI_METHOD(IPart, 6, GetPartType, PartType*)
TAVIN_ABI_METHOD(IPart, 7, GetSubType, GUID*)
TAVIN_ABI_METHOD(IPart, 8, GetControlInterfaceCount, UINT*)
TAVIN_ABI_METHOD(IPart, 9, GetControlInterface, UINT, IControlInterface**)
TAVIN_ABI_METHOD(IPart, 10, EnumPartsIncoming, IPartsList**)
TAVIN_ABI_METHOD(IPart, 11, EnumPartsOutgoing, IPartsList**)
TAVIN_ABI_METHOD(IPart, 12, GetTopologyObject, IDeviceTopology**)
TAVIN_ABI_METHOD(IPart, 13, Activate, DWORD, REFIID, void**)
TAVIN_ABI_METHOD(IPart, 14, RegisterControlChangeCallback, REFGUID, IControlChangeNotify*)
TAVIN_ABI_METHOD(IPart, 15, UnregisterControlChangeCallback, IControlChangeNotify*)

TAVIN_ABI_METHOD(IPartsList, 3, GetCount, UINT*)
TAVIN_ABI_METHOD(IPartsList, 4, GetPart, UINT, IPart**)

TAVIN_ABI_METHOD(IControlInterface, 3, GetName, LPWSTR*)
TAVIN_ABI_METHOD(IControlInterface, 4, GetIID, GUID*)

TAVIN_ABI_METHOD(IAudioEndpointVolume, 3, RegisterControlChangeNotify, IAudioEndpointVolumeCallback*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 4, UnregisterControlChangeNotify, IAudioEndpointVolumeCallback*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 5, GetChannelCount, UINT*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 6, SetMasterVolumeLevel, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 7, SetMasterVolumeLevelScalar, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 8, GetMasterVolumeLevel, float*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 9, GetMasterVolumeLevelScalar, float*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 10, SetChannelVolumeLevel, UINT, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 11, SetChannelVolumeLevelScalar, UINT, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 12, GetChannelVolumeLevel, UINT, float*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 13, GetChannelVolumeLevelScalar, UINT, float*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 14, SetMute, BOOL, LPCGUID)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 15, GetMute, BOOL*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 16, GetVolumeStepInfo, UINT*, UINT*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 17, VolumeStepUp, LPCGUID)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 18, VolumeStepDown, LPCGUID)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 19, QueryHardwareSupport, DWORD*)
TAVIN_ABI_METHOD(IAudioEndpointVolume, 20, GetVolumeRange, float*, float*, float*)

TAVIN_ABI_METHOD(IPerChannelDbLevel, 3, GetChannelCount, UINT*)
TAVIN_ABI_METHOD(IPerChannelDbLevel, 4, GetLevelRange, UINT, float*, float*, float*)
TAVIN_ABI_METHOD(IPerChannelDbLevel, 5, GetLevel, UINT, float*)
TAVIN_ABI_METHOD(IPerChannelDbLevel, 6, SetLevel, UINT, float, LPCGUID)
TAVIN_ABI_METHOD(IPerChannelDbLevel, 7, SetLevelUniform, float, LPCGUID)
TAVIN_ABI_METHOD(IPerChannelDbLevel, 8, SetLevelAllChannels, float*, ULONG, LPCGUID)

TAVIN_ABI_METHOD(IAudioVolumeLevel, 3, GetChannelCount, UINT*)
TAVIN_ABI_METHOD(IAudioVolumeLevel, 4, GetLevelRange, UINT, float*, float*, float*)
TAVIN_ABI_METHOD(IAudioVolumeLevel, 5, GetLevel, UINT, float*)
TAVIN_ABI_METHOD(IAudioVolumeLevel, 6, SetLevel, UINT, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioVolumeLevel, 7, SetLevelUniform, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioVolumeLevel, 8, SetLevelAllChannels, float*, ULONG, LPCGUID)

TAVIN_ABI_METHOD(IAudioBass, 3, GetChannelCount, UINT*)
TAVIN_ABI_METHOD(IAudioBass, 4, GetLevelRange, UINT, float*, float*, float*)
TAVIN_ABI_METHOD(IAudioBass, 5, GetLevel, UINT, float*)
TAVIN_ABI_METHOD(IAudioBass, 6, SetLevel, UINT, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioBass, 7, SetLevelUniform, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioBass, 8, SetLevelAllChannels, float*, ULONG, LPCGUID)

TAVIN_ABI_METHOD(IAudioMidrange, 3, GetChannelCount, UINT*)
TAVIN_ABI_METHOD(IAudioMidrange, 4, GetLevelRange, UINT, float*, float*, float*)
TAVIN_ABI_METHOD(IAudioMidrange, 5, GetLevel, UINT, float*)
TAVIN_ABI_METHOD(IAudioMidrange, 6, SetLevel, UINT, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioMidrange, 7, SetLevelUniform, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioMidrange, 8, SetLevelAllChannels, float*, ULONG, LPCGUID)

TAVIN_ABI_METHOD(IAudioTreble, 3, GetChannelCount, UINT*)
TAVIN_ABI_METHOD(IAudioTreble, 4, GetLevelRange, UINT, float*, float*, float*)
TAVIN_ABI_METHOD(IAudioTreble, 5, GetLevel, UINT, float*)
TAVIN_ABI_METHOD(IAudioTreble, 6, SetLevel, UINT, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioTreble, 7, SetLevelUniform, float, LPCGUID)
TAVIN_ABI_METHOD(IAudioTreble, 8, SetLevelAllChannels, float*, ULONG, LPCGUID)

TAVIN_ABI_METHOD(IAudioMute, 3, SetMute, BOOL, LPCGUID)
TAVIN_ABI_METHOD(IAudioMute, 4, GetMute, BOOL*)

TAVIN_ABI_METHOD(IAudioAutoGainControl, 3, GetEnabled, BOOL*)
TAVIN_ABI_METHOD(IAudioAutoGainControl, 4, SetEnabled, BOOL, LPCGUID)

TAVIN_ABI_METHOD(IAudioLoudness, 3, GetEnabled, BOOL*)
TAVIN_ABI_METHOD(IAudioLoudness, 4, SetEnabled, BOOL, LPCGUID)
// clang-format on
